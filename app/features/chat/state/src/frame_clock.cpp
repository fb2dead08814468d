/*
 * Batches callbacks onto a single-shot timer: the first request after a tick starts it, later ones
 * join the same batch, and the tick runs them in request order.
 */
#include "dorvo/chat/state/frame_clock.h"

#include <utility>

namespace dorvo::chat {

TickFrameClock::TickFrameClock(std::chrono::milliseconds interval, QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &TickFrameClock::tick);
}

void TickFrameClock::requestFrame(QObject *context, std::function<void()> callback)
{
    m_pending.push_back({context, std::move(callback)});
    // Starting an active QTimer restarts it, so without this check a steady stream of requests
    // would keep pushing the tick back.
    if (!m_timer.isActive())
        m_timer.start();
}

void TickFrameClock::tick()
{
    // Requests made by a callback belong to the next frame.
    for (auto &pending : std::exchange(m_pending, {})) {
        if (pending.context)
            pending.callback();
    }
}

const state::Provider<std::shared_ptr<FrameClock>> frameClockProvider(
    QStringLiteral("frameClockProvider"), [](state::Ref) -> std::shared_ptr<FrameClock> { return std::make_shared<TickFrameClock>(); },
    state::Lifetime::KeepAlive);

}  // namespace dorvo::chat
