/*
 * Typesets formulas one at a time in a JavaScript engine on a worker thread and reports through
 * callbacks. typeset() loads the engine when needed, runs the script, and unloads it after an
 * interruption or enough formulas; an idle timer unloads it otherwise. interrupt() and close() are
 * meant for another thread while the worker is busy. The mutex therefore covers the closed flag,
 * the running id and the engine's creation and destruction, but not the script's run, which would
 * block an interruption.
 */
#include "tex_math_engine.h"

#include <dorvo/script_support/script_support.h>

#include <QFile>
#include <QJSEngine>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace dorvo::texmath::detail {

TexMathEngine::TexMathEngine(Settings settings, Started started, Finished finished, Idle idle)
    : m_settings(std::move(settings))
    , m_started(std::move(started))
    , m_finished(std::move(finished))
    , m_idleCallback(std::move(idle))
{
}

TexMathEngine::~TexMathEngine() = default;

void TexMathEngine::typeset(quint64 id, const QString &tex, bool display)
{
    {
        // close() may have come while this call was queued; the engine is then not loaded for
        // nothing.
        QMutexLocker lock(&m_mutex);
        if (m_closed)
            return;
    }
    TexMathResult result;
    result.source = tex;
    result.display = display;
    QString error;
    if (!ensureLoaded(&error)) {
        // Loading also fails when close() cuts it short, and that must end without a callback.
        QMutexLocker lock(&m_mutex);
        if (m_closed)
            return;
        // The callback runs without the lock, since one that called interrupt() or close() would
        // deadlock on it.
        lock.unlock();
        result.failure = TexMathResult::Failure::Unavailable;
        result.error = error;
        m_finished(id, std::move(result));
        return;
    }

    {
        QMutexLocker lock(&m_mutex);
        if (m_closed)
            return;
        // Published before m_started(), so that an interruption prompted by the start already
        // finds its formula.
        m_running = id;
    }
    m_started(id);
    result = run(tex, display);
    bool interrupted = false;
    {
        QMutexLocker lock(&m_mutex);
        // Clearing the id and reading the flag under one lock draws a clear line: a timeout for
        // formula 7 that arrives later matches nothing and cannot hit formula 8.
        m_running = 0;
        interrupted = m_js->isInterrupted();
        if (m_closed)
            return;
    }
    if (interrupted) {
        // Whatever MathJax was doing stopped halfway; its state is not to be trusted.
        unload();
        // run() takes the aborted call for invalid TeX, or may even have finished just in time;
        // either way its result is replaced by TimedOut.
        result = TexMathResult{};
        result.source = tex;
        result.display = display;
        result.failure = TexMathResult::Failure::TimedOut;
        // Formulas that failed count as well. With a limit of 1000, the 1000th since loading
        // unloads the engine and the next one loads it afresh; zero or less turns this off.
        result.error = QStringLiteral("Typesetting took too long and was interrupted");
    } else if (m_settings.recycleAfter > 0 && ++m_sinceLoad >= m_settings.recycleAfter) {
        // The engine grows a little with every kind of formula it has set; a fresh one gives that back.
        unload();
    }
    restartIdleTimer();
    m_finished(id, std::move(result));
}

TexMathResult TexMathEngine::run(const QString &tex, bool display)
{
    TexMathResult result;
    result.source = tex;
    result.display = display;
    const QJSValue out = m_render.call({QJSValue(tex), QJSValue(display)});
    // An exception thrown by the script arrives as an error value, while the script's own
    // complaints come as an "error" property, checked next.
    if (out.isError() || !out.isObject()) {
        result.failure = TexMathResult::Failure::InvalidTex;
        result.error = out.toString();
        return result;
    }
    const QJSValue error = out.property(QStringLiteral("error"));
    if (!error.isUndefined()) {
        result.failure = TexMathResult::Failure::InvalidTex;
        result.error = error.toString();
        return result;
    }
    result.svg = out.property(QStringLiteral("svg")).toString().toUtf8();
    // Measured in UTF-8 bytes; a picture exactly at the limit passes, and a limit of zero or less
    // means none.
    if (m_settings.maxSvgBytes > 0 && result.svg.size() > m_settings.maxSvgBytes) {
        result.svg.clear();
        result.failure = TexMathResult::Failure::TooLarge;
        result.error = QStringLiteral("The formula's picture is too large");
        return result;
    }
    result.widthEm = out.property(QStringLiteral("width")).toNumber();
    result.heightEm = out.property(QStringLiteral("height")).toNumber();
    result.ascentEm = out.property(QStringLiteral("ascent")).toNumber();
    return result;
}

bool TexMathEngine::ensureLoaded(QString *error)
{
    if (m_js)
        return true;
    // MathJax's and the bundler's code reads variables declared further down, which the
    // compiler would note at every load.
    script_support::quietCompilerNotesOnThisThread();
    QFile file(m_settings.scriptPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The typesetter script %1 cannot be read").arg(m_settings.scriptPath);
        return false;
    }
    const QString code = QString::fromUtf8(file.readAll());
    file.close();
    script_support::releaseResourcePages(m_settings.scriptPath);
    {
        // Checking and creating under one lock leaves no gap: close() either came earlier and is
        // seen here, or comes later and finds an engine to interrupt.
        QMutexLocker lock(&m_mutex);
        if (m_closed)
            return false;
        m_js = std::make_unique<QJSEngine>();
    }
    const QJSValue loaded = m_js->evaluate(code, m_settings.scriptPath);
    QJSValue render = m_js->globalObject().property(QStringLiteral("TexMath")).property(QStringLiteral("render"));
    if (loaded.isError() || !render.isCallable() || m_js->isInterrupted()) {
        *error = QStringLiteral("The typesetter script did not load: %1").arg(loaded.toString());
        // Lets go of the function before unload() destroys the engine it belongs to.
        render = QJSValue();
        unload();
        return false;
    }
    m_render = render;
    m_sinceLoad = 0;
    m_loaded = true;
    ++m_loads;
    return true;
}

void TexMathEngine::unload()
{
    // The script value must not outlive its engine, so it goes first.
    m_render = QJSValue();
    bool hadEngine = false;
    {
        // Destroyed under the lock, so that interrupt() or close() cannot touch an engine that is
        // being deleted.
        QMutexLocker lock(&m_mutex);
        hadEngine = m_js != nullptr;
        m_js.reset();
    }
#ifdef __GLIBC__
    // The engine's script, byte code and objects were allocated on this thread and went back to
    // its own heap, which glibc keeps mapped: hand those pages back to the system, or the engine
    // would stay resident after it is gone.
    if (hadEngine)
        malloc_trim(0);
#endif
    // Unloaded means its memory is gone too.
    m_loaded = false;
}

void TexMathEngine::unloadIdle()
{
    unload();
    if (m_idleCallback)
        m_idleCallback();
}

void TexMathEngine::restartIdleTimer()
{
    if (m_settings.idleUnload.count() <= 0)
        return;
    // Created on first use because typeset() runs on the worker, and a timer must be started on
    // the thread it lives on.
    if (!m_idle) {
        m_idle = new QTimer(this);
        m_idle->setSingleShot(true);
        connect(m_idle, &QTimer::timeout, this, &TexMathEngine::unloadIdle);
    }
    // Starting a running timer begins the full wait again, so the time counts from the last
    // formula.
    m_idle->start(m_settings.idleUnload);
}

void TexMathEngine::shutDown()
{
    // Has to run on the worker thread: the timer and engine are deleted where they were used, and
    // quit() ends the event loop of the current thread.
    delete m_idle;
    m_idle = nullptr;
    unload();
    QThread::currentThread()->quit();
}

void TexMathEngine::interrupt(quint64 id)
{
    QMutexLocker lock(&m_mutex);
    // An id that is no longer running is ignored, so a late timeout does no harm.
    if (m_js && m_running == id)
        m_js->setInterrupted(true);
}

void TexMathEngine::close()
{
    QMutexLocker lock(&m_mutex);
    // Stays set for good: queued formulas return at once, and the running one is interrupted and
    // ends without a result.
    m_closed = true;
    if (m_js)
        m_js->setInterrupted(true);
}

}  // namespace dorvo::texmath::detail

#include "moc_tex_math_engine.cpp"
