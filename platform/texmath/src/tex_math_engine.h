#pragma once

#include <dorvo/texmath/tex_math_result.h>

#include <QJSValue>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QJSEngine;
class QTimer;

namespace dorvo::texmath::detail {

/// The typesetter's JavaScript engine on the worker thread. Everything but the interrupt
/// functions and the counters runs on that thread.
class TexMathEngine : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString scriptPath;
        int recycleAfter = 0;
        qsizetype maxSvgBytes = 0;
        std::chrono::milliseconds idleUnload{0};
    };
    /// Called on the worker thread when a formula starts running in a loaded engine.
    using Started = std::function<void(quint64 id)>;
    /// Called on the worker thread with each formula's result.
    using Finished = std::function<void(quint64 id, TexMathResult result)>;
    /// Called on the worker thread when the engine unloaded after `idleUnload` without work.
    using Idle = std::function<void()>;

    TexMathEngine(Settings settings, Started started, Finished finished, Idle idle);
    ~TexMathEngine() override;

    /// Typesets one formula (loading the engine first when needed) and reports it.
    void typeset(quint64 id, const QString &tex, bool display);
    /// Unloads the engine and ends the worker thread's event loop.
    void shutDown();

    /// Any thread: interrupts formula `id` if it is the one running.
    void interrupt(quint64 id);
    /// Any thread: interrupts whatever runs (a formula or the loading) and refuses all further work.
    void close();

    /// Any thread: whether the engine is loaded now.
    bool loaded() const { return m_loaded.load(); }
    /// Any thread: how many times the engine was loaded.
    int loads() const { return m_loads.load(); }

private:
    bool ensureLoaded(QString *error);
    void unload();
    void unloadIdle();
    TexMathResult run(const QString &tex, bool display);
    void restartIdleTimer();

    Settings m_settings;
    Started m_started;
    Finished m_finished;
    Idle m_idleCallback;

    // Guards the engine's existence and which formula runs, for the interrupting threads.
    QMutex m_mutex;
    std::unique_ptr<QJSEngine> m_js;
    quint64 m_running = 0;
    bool m_closed = false;

    QJSValue m_render;
    QTimer *m_idle = nullptr;
    int m_sinceLoad = 0;
    std::atomic<bool> m_loaded{false};
    std::atomic<int> m_loads{0};
};

}  // namespace dorvo::texmath::detail
