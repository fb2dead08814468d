#include "js_highlighter.h"

#include "dorvo/highlight/languages.h"

#include <dorvo/script_support/script_support.h>

namespace dorvo::highlight::detail {

JsHighlighter::JsHighlighter(QString modulePath)
    : m_modulePath(std::move(modulePath))
{
}

JsHighlighter::~JsHighlighter() = default;

bool JsHighlighter::load(QString *error)
{
    // The minified script reads variables declared further down, which the compiler would note
    // at every load.
    script_support::quietCompilerNotesOnThisThread();
    m_engine = std::make_unique<QJSEngine>();
    // highlight.js reports through the console before it throws; without the extension that
    // report itself would fail.
    m_engine->installExtensions(QJSEngine::ConsoleExtension);
    m_engine->globalObject().setProperty(QStringLiteral("globalThis"), m_engine->globalObject());
    const QJSValue module = m_engine->importModule(m_modulePath);
    // Compiled now: the source's pages are not read again until the next load.
    script_support::releaseResourcePages(m_modulePath);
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
