#pragma once

#include <dorvo/state/providers.h>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace dorvo::chat {

/// When views next draw. A streamed answer grows by many small chunks between two frames; what
/// it shows is announced once per frame, and a step that must follow the view's own update (the
/// composer's second clearing) waits for the frame too.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    /// Calls `callback` once at the next frame, unless `context` is gone by then.
    virtual void requestFrame(QObject *context, std::function<void()> callback) = 0;
};

/// The default clock: one precise 16 ms tick (about 60 frames a second) that starts with the
/// first request and serves every request made until it fires. It needs no window, so the
/// state behaves the same offscreen and on screen; a window draws at its own pace anyway, and
/// a change announced within its frame interval is drawn in the next frame.
class TickFrameClock final : public QObject, public FrameClock {
public:
    explicit TickFrameClock(std::chrono::milliseconds interval = std::chrono::milliseconds(16), QObject *parent = nullptr);
    void requestFrame(QObject *context, std::function<void()> callback) override;

private:
    void tick();

    struct Pending {
        QPointer<QObject> context;
        std::function<void()> callback;
    };
    QTimer m_timer;
    std::vector<Pending> m_pending;
};

/// The frame clock of the chat state; tests put a clock of their own in its place.
extern const state::Provider<std::shared_ptr<FrameClock>> frameClockProvider;

}  // namespace dorvo::chat
