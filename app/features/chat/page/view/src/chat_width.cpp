#include "dorvo/chat/page/chat_width.h"

#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/app_settings.h>

#include <algorithm>
#include <exception>

namespace dorvo::chat {

ChatColumnLayout chatColumnLayout(double available, double storedWidth)
{
    if (available < kChatColumnLayoutFrom)
        return {false, std::max(0.0, available)};
    return {true, std::clamp(storedWidth, kNarrowestChatWidth, available - kChatSideSpace)};
}

ChatWidthNotifier::ChatWidthNotifier()
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kChatWidthSaveDelayMs);
    // The save is promised 200 ms after the last step; a coarse timer may fire early.
    m_saveTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_saveTimer, &QTimer::timeout, this, &ChatWidthNotifier::save);
}

double ChatWidthNotifier::build()
{
    ref().onDispose([timer = &m_saveTimer] { timer->stop(); });
    try {
        return ref().read(shell::appSettingsProvider)->getDouble(QLatin1String(kChatWidthKey)).value_or(kNarrowestChatWidth);
    } catch (const std::exception &error) {
        // A value of another type under the key must not keep the chat from showing.
        shell::appLogger().warning(QStringLiteral("Stored chat width is unreadable, using the default"),
                                   shell::LogError(error));
        return kNarrowestChatWidth;
    }
}

void ChatWidthNotifier::dragBy(double delta, bool fromLeftHandle, double maxWidth)
{
    const double outward = fromLeftHandle ? -delta : delta;
    // max before min: a window narrower than the narrowest column still gets 800 (as clamp's
    // lower bound wins when the bounds cross).
    const double next = std::max(kNarrowestChatWidth, std::min(state() + kChatDragFactor * outward, maxWidth));
    if (next == state())
        return;
    setState(next);
    m_saveTimer.start();
}

void ChatWidthNotifier::save()
{
    m_saveTimer.stop();
    ref().read(shell::appSettingsProvider)->setDouble(QLatin1String(kChatWidthKey), state());
}

const state::NotifierProvider<ChatWidthNotifier> chatWidthProvider(
    QStringLiteral("chatWidthProvider"), [](state::Ref) { return std::make_unique<ChatWidthNotifier>(); },
    state::Lifetime::KeepAlive);

}  // namespace dorvo::chat

#include "dorvo/chat/page/moc_chat_width.cpp"
