#include "dorvo/highlight/highlighter.h"

#include "dorvo/highlight/languages.h"
#include "highlight_worker.h"
#include "js_highlighter.h"

#include <QHash>
#include <QThread>

#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace dorvo::highlight {

QString Highlighter::defaultModulePath()
{
    return QStringLiteral(":/Dorvo/Highlight/highlight.mjs");
}

Highlighter::Highlighter(QObject *parent)
    : Highlighter(defaultModulePath(), parent)
{
}

Highlighter::Highlighter(const QString &modulePath, QObject *parent)
    : Highlighter(modulePath, kIdleUnload, parent)
{
}

Highlighter::Highlighter(const QString &modulePath, std::chrono::milliseconds idleUnload, QObject *parent)
    : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("highlighter"));
    m_worker = new detail::HighlightWorker(this, modulePath, idleUnload);
    m_worker->moveToThread(&m_thread);
}

int Highlighter::engineLoads() const
{
    return m_worker->engineLoads();
}

bool Highlighter::engineLoaded() const
{
    return m_worker->engineLoaded();
}

Highlighter::~Highlighter()
{
    for (Pending &pending : m_pending) {
        pending.cancelled->store(true);
        disconnect(pending.contextGone);
    }
    m_pending.clear();
    if (m_thread.isRunning()) {
        // The shutdown waits behind the requests already queued, which see their cancellation
        // and return, and behind the snippet on the engine now, which the length limit keeps short.
        QMetaObject::invokeMethod(m_worker, &detail::HighlightWorker::shutdown, Qt::QueuedConnection);
        m_thread.wait();
    }
    delete m_worker;
}

void Highlighter::startThread()
{
    if (!m_thread.isRunning())
        m_thread.start();
}

void Highlighter::onEngineIdle()
{
    // A snippet still waiting may be on its way to the worker, which then loads the engine
    // again. Otherwise the thread ends with the engine: what it still held for itself (glibc's
    // cache of freed blocks, Qt's event data) pins pages of its heap that no trim gives back.
    // Decided here, where snippets are handed over, so none can reach a thread that is ending;
    // highlight() starts it again.
    if (!m_pending.isEmpty() || !m_thread.isRunning())
        return;
    m_thread.quit();
    m_thread.wait();
#ifdef __GLIBC__
    // With the thread gone its heap holds only free blocks: hand their pages back.
    malloc_trim(0);
#endif
}

void Highlighter::load()
{
    if (m_state != State::Idle)
        return;
    startThread();
    setState(State::Loading);
    QMetaObject::invokeMethod(m_worker, &detail::HighlightWorker::load, Qt::QueuedConnection);
}

void Highlighter::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

quint64 Highlighter::highlight(const QString &language, const QString &code, QObject *context, Callback done)
{
    const quint64 request = m_nextRequest++;
    if (!context || !done)
        return request;
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    Pending pending{context, std::move(done), cancelled, {}};
    pending.contextGone = connect(context, &QObject::destroyed, this, [this, request] { cancel(request); });
    m_pending.insert(request, std::move(pending));

    const QString lang = normalizedLanguage(language);
    std::optional<HighlightResult> refused;
    if (!isHighlightedLanguage(lang))
        refused = HighlightResult::failure(QStringLiteral("not a highlighted language: ") + lang);
    else if (code.size() > kMaxCodeLength)
        refused = HighlightResult::failure(QStringLiteral("too long to highlight: %1 characters").arg(code.size()));
    if (refused) {
        QMetaObject::invokeMethod(this, [this, request, failure = *refused] { deliver(request, failure); },
                                  Qt::QueuedConnection);
        return request;
    }
    load();
    // The thread ends when the engine unloads for idleness.
    startThread();
    detail::HighlightWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, request, lang, code, cancelled] { worker->run(request, lang, code, cancelled); },
        Qt::QueuedConnection);
    return request;
}

void Highlighter::cancel(quint64 request)
{
    const auto it = m_pending.find(request);
    if (it == m_pending.end())
        return;
    it->cancelled->store(true);
    disconnect(it->contextGone);
    m_pending.erase(it);
}

namespace {

// A result is made on the worker thread, in the heap glibc keeps for that thread. Kept by a view
// as it is, its strings would pin scattered pages of that heap, which the unloaded engine has
// otherwise freed: the asker's copy lives in the heap of the thread that delivers it. The class
// names repeat from span to span, so the copy holds each one once.
HighlightResult ownCopyOf(const HighlightResult &result)
{
    HighlightResult copy;
    copy.ok = result.ok;
    copy.error = QString(result.error.constData(), result.error.size());
    copy.spans.reserve(result.spans.size());
    QHash<QStringView, QString> classNames;
    for (const HighlightSpan &span : result.spans) {
        HighlightSpan own = span;
        auto name = classNames.constFind(QStringView(span.classes));
        if (name == classNames.constEnd())
            name = classNames.insert(QStringView(span.classes), QString(span.classes.constData(), span.classes.size()));
        own.classes = *name;
        copy.spans.append(std::move(own));
    }
    return copy;
}

}  // namespace

void Highlighter::deliver(quint64 request, const HighlightResult &result)
{
    const auto it = m_pending.find(request);
    if (it == m_pending.end())
        return;
    Pending pending = std::move(*it);
    m_pending.erase(it);
    disconnect(pending.contextGone);
    QObject *context = pending.context.data();
    if (!context)
        return;
    if (context->thread() == QThread::currentThread()) {
        pending.done(ownCopyOf(result));
        return;
    }
    // An asker on another thread gets its result there, if it still exists by then.
    QMetaObject::invokeMethod(
        context, [done = std::move(pending.done), result] { done(ownCopyOf(result)); }, Qt::QueuedConnection);
}

}  // namespace dorvo::highlight

#include "dorvo/highlight/moc_highlighter.cpp"
