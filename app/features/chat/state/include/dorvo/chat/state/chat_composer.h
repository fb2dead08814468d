#pragma once

#include <dorvo/state/container.h>
#include <dorvo/state/element.h>
#include <dorvo/state/qml_container_slot.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace dorvo::chat {

/// The composer's send action and draft, for the composer view: it reads and clears the view's
/// input field (any object with the properties "text" and "cursorPosition"), keeps the draft of
/// the conversation in step with it and sends through the conversation's ChatNotifier.
/// In QML it is ChatComposerActions: ChatComposer there is the composer view.
class ChatComposer : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(ChatComposerActions)
    /// The container to use; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)
    /// The conversation's thread, or empty for a new chat.
    Q_PROPERTY(QString threadId READ threadId WRITE setThreadId NOTIFY threadIdChanged)
    /// The page's focus room, or empty.
    Q_PROPERTY(QString focusRoomId READ focusRoomId WRITE setFocusRoomId NOTIFY focusRoomIdChanged)
    /// The input field.
    Q_PROPERTY(QObject *textField READ textField WRITE setTextField NOTIFY textFieldChanged)
    /// True while the field holds more than white space.
    Q_PROPERTY(bool hasText READ hasText NOTIFY hasTextChanged)

public:
    /// Runs `callback` after the next frame unless `context` is gone by then.
    using AfterNextFrame = std::function<void(QObject *context, std::function<void()> callback)>;
    /// Shows an error toast with the text.
    using ErrorToast = std::function<void(const QString &message)>;

    explicit ChatComposer(QObject *parent = nullptr);
    ~ChatComposer() override;

    state::Container *container() const { return m_container.get(); }
    void setContainer(state::Container *container);
    QString threadId() const { return m_threadId; }
    void setThreadId(const QString &threadId);
    QString focusRoomId() const { return m_focusRoomId; }
    void setFocusRoomId(const QString &focusRoomId);
    QObject *textField() const { return m_textField; }
    void setTextField(QObject *field);
    bool hasText() const { return m_hasText; }

    /// Replaces the step that waits for the next frame (default: the chat's frame clock).
    void setAfterNextFrame(AfterNextFrame afterNextFrame) { m_afterNextFrame = std::move(afterNextFrame); }
    /// Replaces the error toast (default: the UI kit's toasts).
    void setErrorToast(ErrorToast errorToast) { m_errorToast = std::move(errorToast); }

    /// Sends the field's trimmed text (Enter without Shift, or the send button); nothing when it is
    /// empty or an answer streams. The field and the draft are emptied at once and, should the key
    /// press leave a line break behind, again after the next frame.
    Q_INVOKABLE void sendChatMessage();
    /// The field changed: the has-text flag and the draft follow it.
    Q_INVOKABLE void textEdited();
    /// Empties a text field with the cursor at its start and no composing text.
    Q_INVOKABLE static void clearTextField(QObject *field);

    void classBegin() override {}
    void componentComplete() override { m_container.complete(this); }

signals:
    void containerChanged();
    void threadIdChanged();
    void focusRoomIdChanged();
    void textFieldChanged();
    void hasTextChanged();
    /// The draft came from elsewhere: the view gives the field the focus.
    void focusRequested();

private:
    void attach();
    void onDraftChanged();
    void setHasText(bool hasText);
    QString fieldText() const;
    std::optional<QString> key() const;
    void reportSendFailed();

    state::QmlContainerSlot m_container;
    QString m_threadId;
    QString m_focusRoomId;
    QPointer<QObject> m_textField;
    bool m_hasText = false;
    state::Subscription m_draft;
    state::Subscription m_chat;
    AfterNextFrame m_afterNextFrame;
    ErrorToast m_errorToast;
};

}  // namespace dorvo::chat
