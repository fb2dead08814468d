#pragma once

#include "dorvo/chat/sources/anchored_popup.h"
#include "dorvo/chat/sources/source_button_model.h"

#include <dorvo/chat/state/chat_handles.h>
#include <dorvo/chat/state/chat_settings.h>
#include <dorvo/state/family.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/qml_base.h>
#include <dorvo/state/qml_handle.h>

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace dorvo::chat {

/// The source button of one conversation: the label of its mode or of its first selected
/// source, and the warning when that source is gone or not fully indexed. Follows the
/// settings, the lookups of the first source and the language.
class SourceButtonNotifier
    : public DORVO_QML_BASE(dorvo::state::NotifierBase, state::Notifier<SourceButtonModel>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through SourceButtonHandle")
    /// The text on the button.
    Q_PROPERTY(QString label READ label NOTIFY stateChanged)
    /// True when the button is tinted and shows the warning icon.
    Q_PROPERTY(bool warn READ warn NOTIFY stateChanged)
    /// The warning icon's tooltip, or empty.
    Q_PROPERTY(QString warning READ warning NOTIFY stateChanged)
    /// True while the first source's name loads.
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)

public:
    explicit SourceButtonNotifier(ChatKey key) : m_key(std::move(key)) {}

    QString label() const { return state().label; }
    bool warn() const { return state().warn; }
    QString warning() const { return state().warning; }
    bool loading() const { return state().loading; }

protected:
    SourceButtonModel build() override;

private:
    ChatKey m_key;
};

/// The source button of each conversation.
extern const state::NotifierProviderFamily<SourceButtonNotifier, ChatKey> sourceButtonProvider;

/// A view's hold on the source button of one conversation.
class SourceButtonHandle
    : public DORVO_QML_BASE(dorvo::state::HandleBase, state::NotifierFamilyHandle<SourceButtonNotifier, ChatKey>) {
    Q_OBJECT
    QML_ELEMENT
    /// The button's state.
    Q_PROPERTY(dorvo::chat::SourceButtonNotifier *notifier READ notifier NOTIFY notifierChanged)
    /// The thread, or empty for the new chat.
    Q_PROPERTY(QString threadId READ threadId WRITE setThreadId NOTIFY keyChanged)
    /// The page's focus room, or empty.
    Q_PROPERTY(QString focusRoomId READ focusRoomId WRITE setFocusRoomId NOTIFY keyChanged)

public:
    explicit SourceButtonHandle(QObject *parent = nullptr) : NotifierFamilyHandle(sourceButtonProvider, parent)
    {
        setKey(ChatKey{});
    }
    QString threadId() const { return key().threadId.value_or(QString()); }
    void setThreadId(const QString &threadId) { setKey(ChatKey{key().focusRoomId, detail::idOrNone(threadId)}); }
    QString focusRoomId() const { return key().focusRoomId.value_or(QString()); }
    void setFocusRoomId(const QString &focusRoomId) { setKey(ChatKey{detail::idOrNone(focusRoomId), key().threadId}); }
};

/// The conversation's settings changes the composer's controls make, for views.
class ChatSourceActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    /// Turns web search of the conversation on or off.
    Q_INVOKABLE void toggleWebSearch(dorvo::chat::ChatSettingsNotifier *settings) const;
};

/// The rules of the composer's anchored pop-ups for views.
class AnchoredPopupRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    /// {x, y, placement} of the anchor of a button at `button` (window coordinates).
    Q_INVOKABLE QVariantMap anchorFor(const QRectF &button, bool compact) const;
    /// The card's rectangle for an anchor ({x, y, placement}) in a window of `window` size.
    Q_INVOKABLE QRectF popupRect(const QVariantMap &anchor, const QSizeF &window, double maxWidth,
                                 double contentHeight) const;
};

}  // namespace dorvo::chat
