#pragma once

#include <dorvo/state/notifier.h>
#include <dorvo/state/qml_base.h>
#include <dorvo/state/qml_handle.h>

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace dorvo::chat {

/// The narrowest column, and the width while nothing is stored.
inline constexpr double kNarrowestChatWidth = 800;
/// Space kept beside the column: it is at most the available width minus this.
inline constexpr double kChatSideSpace = 48;
/// From this available width on the column is centred between two handle slots.
inline constexpr double kChatColumnLayoutFrom = kNarrowestChatWidth + kChatSideSpace;
/// Width of each handle slot.
inline constexpr double kChatHandleSlotWidth = 24;
/// The width changes this much per pixel dragged: the column grows on both sides at once.
inline constexpr double kChatDragFactor = 2;
/// The width is stored this long after the last change.
inline constexpr int kChatWidthSaveDelayMs = 200;
/// The preference that keeps the width.
inline constexpr const char *kChatWidthKey = "chatWidth";

/// How the conversation column sits in the width its parent offers.
struct ChatColumnLayout {
    /// True: the column between two handle slots; false: the content across the whole width.
    bool columned = false;
    /// The content's width.
    double columnWidth = 0;
    bool operator==(const ChatColumnLayout &) const = default;
};
/// The layout for `available` pixels with `storedWidth` as the user's width. The stored width is
/// clamped for the layout only, so it shows again once the window is wide enough.
ChatColumnLayout chatColumnLayout(double available, double storedWidth);

/// The width of the conversation column on wide windows, as the user dragged it. It starts from
/// the preference "chatWidth" and stores each new width once the drag has paused for 200 ms.
class ChatWidthNotifier : public DORVO_QML_BASE(dorvo::state::NotifierBase, state::Notifier<double>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ChatWidthNotifier comes from chatWidthProvider")
    /// The user's column width in logical pixels.
    Q_PROPERTY(double width READ width NOTIFY stateChanged)

public:
    ChatWidthNotifier();

    double width() const { return state(); }
    /// One horizontal drag step of a handle: dragging outward widens the column on both sides.
    /// The width stays within [800, maxWidth]; a step that changes nothing starts no save.
    Q_INVOKABLE void dragBy(double delta, bool fromLeftHandle, double maxWidth);
    /// Stores the current width as "chatWidth" (the cache at once, the platform store later).
    Q_INVOKABLE void save();
    /// True when `available` pixels show the column between handle slots.
    Q_INVOKABLE bool columned(double available) const { return chatColumnLayout(available, 0).columned; }
    /// The content's width for `available` pixels with `storedWidth` (a view passes `width`, so
    /// its binding follows both).
    Q_INVOKABLE double columnWidthFor(double available, double storedWidth) const
    {
        return chatColumnLayout(available, storedWidth).columnWidth;
    }
    /// True while a save waits for the drag to pause.
    bool savePending() const { return m_saveTimer.isActive(); }

protected:
    double build() override;

private:
    QTimer m_saveTimer;
};

/// The column width, one for the whole run.
extern const state::NotifierProvider<ChatWidthNotifier> chatWidthProvider;

/// A view's hold on the column width.
class ChatWidthHandle : public DORVO_QML_BASE(dorvo::state::HandleBase, state::NotifierHandle<ChatWidthNotifier>) {
    Q_OBJECT
    QML_ELEMENT
    /// The column width.
    Q_PROPERTY(dorvo::chat::ChatWidthNotifier *notifier READ notifier NOTIFY notifierChanged)

public:
    explicit ChatWidthHandle(QObject *parent = nullptr) : NotifierHandle(chatWidthProvider, parent) {}
};

}  // namespace dorvo::chat
