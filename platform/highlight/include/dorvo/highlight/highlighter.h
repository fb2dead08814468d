#pragma once

#include "dorvo/highlight/highlight_span.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace dorvo::highlight {

namespace detail {
class HighlightWorker;
}  // namespace detail

/// The code highlighter of the answers: highlight.js in a script engine on a thread of its own.
/// Snippets are highlighted there one after the other; each result comes back on the thread of
/// the object that asked for it; after `kIdleUnload` without snippets the engine goes, with its
/// memory, and the next snippet loads it again (in about 60 ms). A request ends with its asker: when that object is destroyed,
/// or the request is cancelled, or the highlighter itself ends, its callback never runs.
///
/// A snippet on the engine runs to its end: interrupting the script engine while it runs compiled
/// code crashes Qt 6.4's engine now and then. Code longer than `kMaxCodeLength` is therefore not
/// highlighted, which bounds how long a cancelled snippet, or the highlighter's end, waits.
class Highlighter : public QObject {
    Q_OBJECT

public:
    /// Where loading highlight.js stands.
    enum class State { Idle, Loading, Ready, Failed };
    Q_ENUM(State)

    /// How long the engine stays without snippets.
    static constexpr std::chrono::milliseconds kIdleUnload{10'000};
    /// The longest code that is highlighted (UTF-16 units). highlight.js needs about a second
    /// for this much JavaScript, and its time grows faster than the code.
    static constexpr qsizetype kMaxCodeLength = 50'000;

    /// What a request calls with its result.
    using Callback = std::function<void(const HighlightResult &)>;

    /// The script in App's resources: highlight.js, built by tools/highlight_bundle.
    static QString defaultModulePath();

    /// A highlighter that loads on its first request or on load().
    explicit Highlighter(QObject *parent = nullptr);
    /// A highlighter of another script module with highlight.js as its default export (tests).
    explicit Highlighter(const QString &modulePath, QObject *parent = nullptr);
    /// A highlighter whose engine goes after `idleUnload` without a snippet (0: never; tests).
    Highlighter(const QString &modulePath, std::chrono::milliseconds idleUnload, QObject *parent = nullptr);
    /// Drops the waiting snippets without calling anyone, lets the one being highlighted end,
    /// and ends the thread.
    ~Highlighter() override;
    Highlighter(const Highlighter &) = delete;
    Highlighter &operator=(const Highlighter &) = delete;

    /// Starts loading highlight.js on the highlighter's thread (once); afterwards the grammars
    /// of the highlighted languages are compiled between snippets, so first snippets wait less.
    void load();
    /// Where loading stands. Ready stays Ready when the idle engine goes: the next snippet
    /// loads it again on the highlighter's thread.
    State state() const { return m_state; }
    /// How many times the script engine was loaded (it goes after a while without snippets).
    int engineLoads() const;
    /// Whether the script engine is loaded now.
    bool engineLoaded() const;

    /// Highlights `code` as `language` (a fence's language: trimmed and lower-cased here). A
    /// language that is not one of the highlighted languages, or code longer than
    /// `kMaxCodeLength`, fails without reaching the script.
    /// `done` runs once, later (never inside this call), on `context`'s thread, unless `context`
    /// is destroyed or the request cancelled first. Returns the request's id (never 0). Without
    /// a context or a callback nothing is done. Call on the highlighter's thread.
    quint64 highlight(const QString &language, const QString &code, QObject *context, Callback done);
    /// Drops a request: its callback will not run, and the engine skips it unless it is
    /// highlighting it already. Unknown or finished ids are ignored. (The asker's destruction
    /// does this.)
    void cancel(quint64 request);
    /// Requests whose callback is still to run.
    int pendingRequests() const { return int(m_pending.size()); }

signals:
    /// Loading moved on (Loading, then Ready or Failed).
    void stateChanged(dorvo::highlight::Highlighter::State state);

private:
    friend class detail::HighlightWorker;

    struct Pending {
        QPointer<QObject> context;
        Callback done;
        std::shared_ptr<std::atomic_bool> cancelled;
        QMetaObject::Connection contextGone;
    };

    void startThread();
    void setState(State state);
    void deliver(quint64 request, const HighlightResult &result);

    QThread m_thread;
    detail::HighlightWorker *m_worker = nullptr;
    QHash<quint64, Pending> m_pending;
    quint64 m_nextRequest = 1;
    State m_state = State::Idle;
};

}  // namespace dorvo::highlight
