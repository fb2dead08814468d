#include <dorvo/texmath/tex_math_renderer.h>

#include "tex_math_engine.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace dorvo::texmath {

namespace {

const QString builtInScript = QStringLiteral(":/dorvo/texmath/texmath.js");

// What a cached result costs: its bytes, and a little for the entry itself.
qsizetype costOf(const TexMathResult &result)
{
    return result.svg.size() + result.source.size() * qsizetype(sizeof(QChar)) + 256;
}

}  // namespace

bool TexMathRenderer::Job::wanted() const
{
    return std::any_of(waiters.begin(), waiters.end(), [](const Waiter &waiter) { return !waiter.receiver.isNull(); });
}

TexMathRenderer::TexMathRenderer(QObject *parent)
    : TexMathRenderer(Options{}, parent)
{
}

TexMathRenderer::TexMathRenderer(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_thread(new QThread(this))
{
    m_thread->setObjectName(QStringLiteral("texmath"));
    m_cache.setMaxCost(m_options.cacheBytes);
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        if (m_running)
            m_engine->interrupt(m_runningId);
    });

    detail::TexMathEngine::Settings settings;
    settings.scriptPath = m_options.scriptPath.isEmpty() ? builtInScript : m_options.scriptPath;
    settings.recycleAfter = m_options.recycleAfter;
    settings.maxSvgBytes = m_options.maxSvgBytes;
    settings.idleUnload = m_options.idleUnload;
    // The worker reports through events posted to this object: the destructor ends the worker
    // before this object goes, and Qt drops the events that are still queued for it.
    m_engine = new detail::TexMathEngine(
        settings,
        [this](quint64 id) { QMetaObject::invokeMethod(this, [this, id] { onStarted(id); }, Qt::QueuedConnection); },
        [this](quint64 id, TexMathResult result) {
            QMetaObject::invokeMethod(
                this, [this, id, result = std::move(result)]() mutable { onFinished(id, std::move(result)); },
                Qt::QueuedConnection);
        },
        [this] { QMetaObject::invokeMethod(this, [this] { onEngineIdle(); }, Qt::QueuedConnection); });
    // The engine outlives its thread, which ends whenever the engine unloads for idleness.
    m_engine->moveToThread(m_thread);
}

TexMathRenderer::~TexMathRenderer()
{
    m_queue.clear();
    m_running.reset();
    m_watchdog.stop();
    if (m_thread->isRunning()) {
        m_engine->close();
        QMetaObject::invokeMethod(m_engine, &detail::TexMathEngine::shutDown, Qt::QueuedConnection);
        m_thread->wait();
    }
    delete m_engine;
}

QString TexMathRenderer::keyOf(const QString &tex, bool display)
{
    return (display ? QStringLiteral("D:") : QStringLiteral("I:")) + tex;
}

void TexMathRenderer::render(const QString &tex, bool display, QObject *receiver, Callback onResult)
{
    if (!receiver || !onResult)
        return;
    const QString key = keyOf(tex, display);
    if (const TexMathResult *hit = m_cache.object(key)) {
        deliver(Waiter{receiver, std::move(onResult)}, *hit);
        return;
    }
    if (Job *job = findJob(key)) {
        job->waiters.push_back(Waiter{receiver, std::move(onResult)});
        return;
    }
    Job job{key, tex, display, {}};
    job.waiters.push_back(Waiter{receiver, std::move(onResult)});
    m_queue.push_back(std::move(job));
    dispatch();
}

std::optional<TexMathResult> TexMathRenderer::cached(const QString &tex, bool display) const
{
    if (const TexMathResult *hit = m_cache.object(keyOf(tex, display)))
        return *hit;
    return std::nullopt;
}

int TexMathRenderer::pending() const
{
    return int(m_queue.size()) + (m_running ? 1 : 0);
}

bool TexMathRenderer::engineLoaded() const
{
    return m_engine->loaded();
}

int TexMathRenderer::engineLoads() const
{
    return m_engine->loads();
}

TexMathRenderer::Job *TexMathRenderer::findJob(const QString &key)
{
    if (m_running && m_running->key == key)
        return &*m_running;
    auto it = std::find_if(m_queue.begin(), m_queue.end(), [&key](const Job &job) { return job.key == key; });
    return it == m_queue.end() ? nullptr : &*it;
}

void TexMathRenderer::dispatch()
{
    if (m_running)
        return;
    // Formulas whose receivers are all gone are dropped without being typeset.
    while (!m_queue.empty() && !m_queue.front().wanted())
        m_queue.pop_front();
    if (m_queue.empty())
        return;
    m_running = std::move(m_queue.front());
    m_queue.pop_front();
    m_runningId = ++m_nextId;
    if (!m_thread->isRunning())
        m_thread->start();
    QMetaObject::invokeMethod(
        m_engine,
        [engine = m_engine, id = m_runningId, tex = m_running->tex, display = m_running->display] {
            engine->typeset(id, tex, display);
        },
        Qt::QueuedConnection);
}

void TexMathRenderer::onStarted(quint64 id)
{
    // The time limit counts from the formula's start, not from loading the engine.
    if (m_running && id == m_runningId)
        m_watchdog.start(m_options.formulaTimeout);
}

void TexMathRenderer::onFinished(quint64 id, TexMathResult result)
{
    if (!m_running || id != m_runningId)
        return;
    m_watchdog.stop();
    Job job = std::move(*m_running);
    m_running.reset();
    // The picture and message were made on the worker thread, in the heap glibc keeps for that
    // thread. Cached as they are, they would pin scattered pages of that heap, which the engine
    // has otherwise freed once it unloads: the cache and the receivers get copies made here.
    result.svg = QByteArray(result.svg.constData(), result.svg.size());
    result.error = QString(result.error.constData(), result.error.size());
    // A time-out or a missing engine says nothing about the formula: the next request tries again.
    if (result.ok() || result.failure == TexMathResult::Failure::InvalidTex ||
        result.failure == TexMathResult::Failure::TooLarge)
        m_cache.insert(job.key, new TexMathResult(result), costOf(result));
    for (const Waiter &waiter : job.waiters)
        deliver(waiter, result);
    dispatch();
}

void TexMathRenderer::onEngineIdle()
{
    // A formula handed over since then is in m_running, and the engine loads again for it.
    // Otherwise the thread ends with the engine: what it still held for itself (glibc's cache of
    // freed blocks, Qt's event data) pins pages of its heap that no trim gives back. Decided here,
    // where formulas are handed over, so none can reach a thread that is ending; dispatch()
    // starts it again.
    if (m_running || !m_thread->isRunning())
        return;
    m_thread->quit();
    m_thread->wait();
#ifdef __GLIBC__
    // With the thread gone its heap holds only free blocks: hand their pages back.
    malloc_trim(0);
#endif
}

void TexMathRenderer::deliver(const Waiter &waiter, const TexMathResult &result)
{
    if (!waiter.receiver)
        return;
    QPointer<TexMathRenderer> self(this);
    QMetaObject::invokeMethod(
        waiter.receiver.data(),
        [self, callback = waiter.callback, result] {
            if (self)
                callback(result);
        },
        Qt::QueuedConnection);
}

}  // namespace dorvo::texmath

#include "dorvo/texmath/moc_tex_math_renderer.cpp"
