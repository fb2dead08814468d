#pragma once

#include "dorvo/highlight/highlighter.h"
#include "js_highlighter.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>

namespace dorvo::highlight::detail {

/// The part of the highlighter that lives on its thread: owns the script engine, answers
/// requests in order and reports to the highlighter through its event queue. The highlighter
/// outlives it (it ends the thread before it goes), so posting to it is safe.
class HighlightWorker : public QObject {
    Q_OBJECT

public:
    HighlightWorker(Highlighter *owner, QString modulePath, std::chrono::milliseconds idleUnload);
    ~HighlightWorker() override;

    /// Loads highlight.js unless that happened already, then warms the grammars one by one.
    void load();
    /// Highlights a snippet unless the request was cancelled meanwhile; a request cancelled
    /// while it runs is finished and then dropped.
    void run(quint64 request, const QString &language, const QString &code,
             const std::shared_ptr<std::atomic_bool> &cancelled);
    /// Drops the engine on its own thread and ends the thread.
    void shutdown();
    /// How many times the engine was loaded (read from any thread).
    int engineLoads() const { return m_loads.load(); }
    /// Whether the engine is loaded now (read from any thread).
    bool engineLoaded() const { return m_loaded.load(); }

private:
    void warmNext();
    void restartIdleTimer();
    void unloadIdle();
    void dropEngine();
    void report(quint64 request, const HighlightResult &result);

    Highlighter *m_owner;
    QString m_modulePath;
    std::unique_ptr<JsHighlighter> m_js;
    QString m_loadError;
    int m_warmed = 0;
    std::chrono::milliseconds m_idleUnload;
    QTimer *m_idle = nullptr;  // made on the worker's thread
    std::atomic_int m_loads = 0;
    std::atomic_bool m_loaded = false;
};

}  // namespace dorvo::highlight::detail
