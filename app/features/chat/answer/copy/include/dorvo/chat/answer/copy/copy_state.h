#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace dorvo::chat::answer {

/// What a copy control shows: ready, the last copy worked, or it failed.
enum class CopyState { idle, success, error };

/// "CopyState." followed by the value's name.
QString toString(CopyState state);

/// How long a copy control shows the outcome of a copy before it is ready again.
inline constexpr std::chrono::milliseconds kCopyStateReset{2000};

/// The state of one copy control (a button, a menu entry): idle → success or error → idle after
/// two seconds. A copy is refused while the control is not idle and while its copy is still
/// running. It lives as long as the view that shows it, so a control whose view went keeps no
/// state and fires no timer.
class CopyControl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The state to show.
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    /// True while a copy of this control runs (an image copy waits for the network).
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    /// CopyState as QML sees it.
    enum class State { Idle, Success, Error };
    Q_ENUM(State)

    explicit CopyControl(QObject *parent = nullptr);

    /// The state to show.
    State state() const { return m_state; }
    /// The state as the chat's CopyState.
    CopyState copyState() const;
    /// True while a copy runs.
    bool busy() const { return m_busy; }

    /// Claims the control for a copy: false (and nothing changes) when it is not idle or a copy
    /// already runs.
    Q_INVOKABLE bool begin();
    /// Ends the claimed copy: success or error, back to idle two seconds later.
    Q_INVOKABLE void finish(bool ok);

signals:
    void stateChanged();
    void busyChanged();

private:
    void setState(State state);
    void setBusy(bool busy);

    State m_state = State::Idle;
    bool m_busy = false;
    QTimer m_reset;
};

}  // namespace dorvo::chat::answer
