#pragma once

#include <dorvo/texmath/tex_math_result.h>

#include <QCache>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;

namespace dorvo::texmath {

namespace detail {
class TexMathEngine;
}

/// Typesets TeX formulas to SVG (MathJax, TeX input, SVG output) in a JavaScript engine on a
/// worker thread of its own. The engine is loaded with the first formula (about half a second
/// and 50 MB) and unloaded again when it has been idle for a while or has set many formulas
/// (it grows with the formulas it has set). A formula that runs too long
/// is interrupted and fails as TimedOut. Results are kept in a cache by (source, display).
///
/// Lives on one thread (the UI thread) and is used from there only.
class TexMathRenderer : public QObject {
    Q_OBJECT
public:
    /// What the caller receives; it runs on the renderer's thread.
    using Callback = std::function<void(const TexMathResult &)>;

    struct Options {
        /// The longest one formula may take before it is interrupted.
        std::chrono::milliseconds formulaTimeout{std::chrono::seconds(4)};
        /// The engine is unloaded after this long without work: it holds about 50 MB, and a
        /// reload costs half a second to a second and a half on the worker, none on the caller.
        std::chrono::milliseconds idleUnload{std::chrono::seconds(10)};
        /// The engine is reloaded after this many formulas.
        int recycleAfter = 1000;
        /// The largest SVG accepted; a larger picture fails as TooLarge (drawing it would stall
        /// the thread that draws).
        qsizetype maxSvgBytes = 2 * 1024 * 1024;
        /// Upper bound of the cache, in bytes of SVG.
        qsizetype cacheBytes = 16 * 1024 * 1024;
        /// The typesetter script (empty: the one built into the resources).
        QString scriptPath;
    };

    explicit TexMathRenderer(QObject *parent = nullptr);
    explicit TexMathRenderer(Options options, QObject *parent = nullptr);
    /// Interrupts the formula in progress and waits for the worker to end; pending and queued
    /// callbacks are never called.
    ~TexMathRenderer() override;

    TexMathRenderer(const TexMathRenderer &) = delete;
    TexMathRenderer &operator=(const TexMathRenderer &) = delete;

    /// Typesets `tex` and calls `onResult` with the result on a later turn of the event loop,
    /// also when the result is cached. The work belongs to `receiver` (on this thread): once it
    /// is destroyed, the callback is never called, and a formula nobody waits for any more is
    /// not typeset.
    void render(const QString &tex, bool display, QObject *receiver, Callback onResult);

    /// The cached result for (tex, display), if there is one.
    std::optional<TexMathResult> cached(const QString &tex, bool display) const;

    /// Formulas queued or in progress (each distinct formula counts once).
    int pending() const;
    /// Whether the engine is loaded now (it is loaded with the first formula).
    bool engineLoaded() const;
    /// How many times the engine was loaded so far.
    int engineLoads() const;

private:
    struct Waiter {
        QPointer<QObject> receiver;
        Callback callback;
    };
    struct Job {
        QString key;
        QString tex;
        bool display = false;
        std::vector<Waiter> waiters;
        bool wanted() const;
    };

    static QString keyOf(const QString &tex, bool display);
    Job *findJob(const QString &key);
    void dispatch();
    void onStarted(quint64 id);
    void onFinished(quint64 id, TexMathResult result);
    void onEngineIdle();
    void deliver(const Waiter &waiter, const TexMathResult &result);

    Options m_options;
    QThread *m_thread = nullptr;
    detail::TexMathEngine *m_engine = nullptr;  // lives on m_thread
    std::deque<Job> m_queue;
    std::optional<Job> m_running;
    quint64 m_runningId = 0;
    quint64 m_nextId = 0;
    QTimer m_watchdog;
    QCache<QString, TexMathResult> m_cache;
};

}  // namespace dorvo::texmath
