/*
 * Keeps one script engine on the worker's thread and runs loading, warming, requests and idle
 * unloading there in turn, through the event queue. A request loads the engine if it is absent, so
 * an unload costs the next request a fresh load. Loading, warming and requests restart the idle
 * timer; when it runs out, the engine is freed and the owner told. Results and state changes are
 * posted to the owner, so they run on its thread.
 */
#include "highlight_worker.h"

#include "dorvo/highlight/languages.h"

#include <QLoggingCategory>
#include <QThread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

Q_LOGGING_CATEGORY(lcHighlight, "dorvo.highlight")

namespace dorvo::highlight::detail {

HighlightWorker::HighlightWorker(Highlighter *owner, QString modulePath, std::chrono::milliseconds idleUnload)
    : m_owner(owner)
    , m_modulePath(std::move(modulePath))
    , m_idleUnload(idleUnload)
{
}

HighlightWorker::~HighlightWorker() = default;

void HighlightWorker::load()
{
    // A failed load is remembered and not tried again; later requests get the same error.
    if (m_js || !m_loadError.isEmpty())
        return;
    auto js = std::make_unique<JsHighlighter>(m_modulePath);
    QString error;
    const bool loaded = js->load(&error);
    Highlighter *owner = m_owner;
    if (!loaded) {
        m_loadError = error;
        qCWarning(lcHighlight).noquote() << error;
        QMetaObject::invokeMethod(owner, [owner] { owner->setState(Highlighter::State::Failed); }, Qt::QueuedConnection);
        return;
    }
    m_js = std::move(js);
    ++m_loads;
    m_loaded = true;
    restartIdleTimer();
    QMetaObject::invokeMethod(owner, [owner] { owner->setState(Highlighter::State::Ready); }, Qt::QueuedConnection);
    // Queued behind the requests that are already waiting, and one grammar at a time, so a
    // snippet never waits for all of them.
    QMetaObject::invokeMethod(this, &HighlightWorker::warmNext, Qt::QueuedConnection);
}

void HighlightWorker::warmNext()
{
    const QStringList &languages = highlightedLanguages();
    // Ends the chain when all grammars are warm or the engine was dropped in between. dropEngine()
    // resets the count, so a new engine starts from the first language.
    if (!m_js || m_warmed >= languages.size())
        return;
    m_js->warm(languages[m_warmed++]);
    restartIdleTimer();
    QMetaObject::invokeMethod(this, &HighlightWorker::warmNext, Qt::QueuedConnection);
}

void HighlightWorker::restartIdleTimer()
{
    // Zero or less keeps the engine loaded until shutdown.
    if (m_idleUnload.count() <= 0)
        return;
    if (!m_idle) {
        m_idle = new QTimer(this);
        m_idle->setSingleShot(true);
        connect(m_idle, &QTimer::timeout, this, &HighlightWorker::unloadIdle);
    }
    m_idle->start(m_idleUnload);
}

void HighlightWorker::unloadIdle()
{
    if (!m_js)
        return;
    m_js.reset();
#ifdef __GLIBC__
    // The engine was allocated on this thread, in a heap of its own that glibc keeps mapped:
    // hand the freed pages back to the system.
    malloc_trim(0);
#endif
    // Unloaded only now, since unloaded means its memory is gone too.
    dropEngine();
    Highlighter *owner = m_owner;
    QMetaObject::invokeMethod(owner, [owner] { owner->onEngineIdle(); }, Qt::QueuedConnection);
}

void HighlightWorker::run(quint64 request, const QString &language, const QString &code,
                          const std::shared_ptr<std::atomic_bool> &cancelled)
{
    // Checked before load(), so a cancelled request does not bring an unloaded engine back.
    if (cancelled->load())
        return;
    load();
    if (!m_js) {
        report(request, HighlightResult::failure(m_loadError));
        return;
    }
    const HighlightResult result = m_js->highlight(language, code);
    restartIdleTimer();
    if (!cancelled->load())
        report(request, result);
}

void HighlightWorker::dropEngine()
{
    m_js.reset();
    m_warmed = 0;
    m_loaded = false;
}

void HighlightWorker::report(quint64 request, const HighlightResult &result)
{
    Highlighter *owner = m_owner;
    QMetaObject::invokeMethod(owner, [owner, request, result] { owner->deliver(request, result); }, Qt::QueuedConnection);
}

void HighlightWorker::shutdown()
{
    // A timer must be stopped on its own thread, so it is deleted here, before the event loop
    // ends.
    delete m_idle;
    m_idle = nullptr;
    dropEngine();
    thread()->quit();
}

}  // namespace dorvo::highlight::detail

#include "moc_highlight_worker.cpp"
