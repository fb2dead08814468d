#pragma once

#include "dorvo/highlight/highlight_span.h"

#include <QJSEngine>
#include <QJSValue>
#include <QMutex>

#include <memory>

namespace dorvo::highlight::detail {

/// Lets another thread stop the script engine's current call: the highlighter's end stops it
/// for good, a cancelled request stops the call that highlights it. The engine registers itself
/// while it exists.
class EngineInterrupter {
public:
    /// Stops the registered engine's running call and every later one.
    void interrupt();
    /// Whether interrupt() was called (the highlighter is ending).
    bool stopped();
    /// Stops the running call if it highlights `request`.
    void interruptRequest(quint64 request);
    /// Registers (or, with null, unregisters) the engine; a registration after interrupt()
    /// stops the engine at once.
    void attach(QJSEngine *engine);
    /// The engine's thread starts highlighting `request`.
    void begin(quint64 request);
    /// The engine's thread is done with its request; the engine runs again unless it was
    /// stopped for good.
    void end();

private:
    QMutex m_mutex;
    QJSEngine *m_engine = nullptr;
    bool m_interrupted = false;
    quint64 m_running = 0;
};

/// highlight.js in a script engine of its own; all calls on the thread that created it.
class JsHighlighter {
public:
    /// Loads the module at `modulePath` (a resource or file path) into an engine that
    /// `interrupter` can stop.
    JsHighlighter(QString modulePath, std::shared_ptr<EngineInterrupter> interrupter);
    ~JsHighlighter();
    JsHighlighter(const JsHighlighter &) = delete;
    JsHighlighter &operator=(const JsHighlighter &) = delete;

    /// Creates the engine and loads highlight.js; false with `error` set when that fails.
    bool load(QString *error);
    /// Highlights `code` as `language`, which must be one of the highlighted languages.
    HighlightResult highlight(const QString &language, const QString &code);
    /// Compiles the grammar of `language` ahead of its first snippet.
    void warm(const QString &language);

private:
    QJSValue call(const char *function, const QJSValueList &arguments);

    QString m_modulePath;
    std::shared_ptr<EngineInterrupter> m_interrupter;
    std::unique_ptr<QJSEngine> m_engine;
    QJSValue m_hljs;
};

}  // namespace dorvo::highlight::detail
