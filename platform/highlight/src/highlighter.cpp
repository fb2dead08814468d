#include "dorvo/highlight/highlighter.h"

#include "dorvo/highlight/languages.h"
#include "highlight_worker.h"
#include "js_highlighter.h"

#include <optional>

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
        pending.done(result);
        return;
    }
    // An asker on another thread gets its result there, if it still exists by then.
    QMetaObject::invokeMethod(context, [done = std::move(pending.done), result] { done(result); }, Qt::QueuedConnection);
}

}  // namespace dorvo::highlight
