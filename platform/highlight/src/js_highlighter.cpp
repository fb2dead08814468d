#include "js_highlighter.h"

#include "dorvo/highlight/languages.h"

#include <QMutexLocker>

namespace dorvo::highlight::detail {

void EngineInterrupter::interrupt()
{
    QMutexLocker lock(&m_mutex);
    m_interrupted = true;
    if (m_engine)
        m_engine->setInterrupted(true);
}

bool EngineInterrupter::stopped()
{
    QMutexLocker lock(&m_mutex);
    return m_interrupted;
}

void EngineInterrupter::interruptRequest(quint64 request)
{
    QMutexLocker lock(&m_mutex);
    if (m_engine && request != 0 && request == m_running)
        m_engine->setInterrupted(true);
}

void EngineInterrupter::begin(quint64 request)
{
    QMutexLocker lock(&m_mutex);
    m_running = request;
}

void EngineInterrupter::end()
{
    QMutexLocker lock(&m_mutex);
    m_running = 0;
    if (m_engine)
        m_engine->setInterrupted(m_interrupted);
}

void EngineInterrupter::attach(QJSEngine *engine)
{
    QMutexLocker lock(&m_mutex);
    m_engine = engine;
    if (m_engine && m_interrupted)
        m_engine->setInterrupted(true);
}

JsHighlighter::JsHighlighter(QString modulePath, std::shared_ptr<EngineInterrupter> interrupter)
    : m_modulePath(std::move(modulePath))
    , m_interrupter(std::move(interrupter))
{
}

JsHighlighter::~JsHighlighter()
{
    if (m_engine)
        m_interrupter->attach(nullptr);
}

bool JsHighlighter::load(QString *error)
{
    m_engine = std::make_unique<QJSEngine>();
    m_interrupter->attach(m_engine.get());
    // highlight.js reports through the console before it throws; without the extension that
    // report itself would fail.
    m_engine->installExtensions(QJSEngine::ConsoleExtension);
    m_engine->globalObject().setProperty(QStringLiteral("globalThis"), m_engine->globalObject());
    const QJSValue module = m_engine->importModule(m_modulePath);
    if (module.isError()) {
        *error = QStringLiteral("loading the highlighter failed: ") + module.toString();
        return false;
    }
    m_hljs = module.property(QStringLiteral("default"));
    if (!m_hljs.isObject() || !m_hljs.property(QStringLiteral("highlight")).isCallable()) {
        *error = QStringLiteral("the highlighter's module has no highlight function");
        return false;
    }
    return true;
}

QJSValue JsHighlighter::call(const char *function, const QJSValueList &arguments)
{
    return m_hljs.property(QString::fromLatin1(function)).callWithInstance(m_hljs, arguments);
}

HighlightResult JsHighlighter::highlight(const QString &language, const QString &code)
{
    // Guarded here as well as by the caller: highlight.js throws for a language it lacks.
    if (!isHighlightedLanguage(language))
        return HighlightResult::failure(QStringLiteral("not a highlighted language: ") + language);
    const QJSValue grammar = call("getLanguage", {language});
    if (grammar.isError() || !grammar.isObject())
        return HighlightResult::failure(QStringLiteral("the highlighter lacks the language ") + language);

    QJSValue options = m_engine->newObject();
    options.setProperty(QStringLiteral("language"), language);
    // A snippet with a construct the grammar calls illegal (half-written code, say) stays
    // highlighted instead of falling back to plain text as a whole.
    options.setProperty(QStringLiteral("ignoreIllegals"), true);
    const QJSValue result = call("highlight", {code, options});
    if (result.isError())
        return HighlightResult::failure(QStringLiteral("highlighting failed: ") + result.toString());
    const QString html = result.property(QStringLiteral("value")).toString();
    std::optional<HighlightSpans> spans = spansFromHtml(html, code);
    if (!spans)
        return HighlightResult::failure(QStringLiteral("the highlighter's HTML does not match the code"));
    return HighlightResult::success(std::move(*spans));
}

void JsHighlighter::warm(const QString &language)
{
    // A grammar is compiled on its first use; a short snippet pays for that now.
    highlight(language, QStringLiteral("x"));
}

}  // namespace dorvo::highlight::detail
