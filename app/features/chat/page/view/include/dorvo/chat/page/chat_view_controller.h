#pragma once

#include <dorvo/chat/state/chat_notifier.h>
#include <dorvo/state/container.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace dorvo::chat {

/// How long the created thread's history is held while the page moves from the new chat to it.
inline constexpr int kCreatedThreadKeepAliveMs = 500;

/// What one shown conversation does beyond drawing it: it moves a new chat to the thread the
/// backend created for it, shows the transmission error once per failed answer, and leaves a
/// focus room that is gone or no longer shared with the user.
class ChatViewController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The container of the conversation; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)
    /// The shown thread, or empty for the new chat.
    Q_PROPERTY(QString threadId READ threadId WRITE setThreadId NOTIFY threadIdChanged)
    /// The page's focus room, or empty.
    Q_PROPERTY(QString focusRoomId READ focusRoomId WRITE setFocusRoomId NOTIFY focusRoomIdChanged)

public:
    explicit ChatViewController(QObject *parent = nullptr);
    ~ChatViewController() override;

    state::Container *container() const { return m_container; }
    void setContainer(state::Container *container);
    QString threadId() const { return m_threadId; }
    void setThreadId(const QString &threadId);
    QString focusRoomId() const { return m_focusRoomId; }
    void setFocusRoomId(const QString &focusRoomId);

    void classBegin() override {}
    void componentComplete() override;

    /// The composer area was laid out at a new size.
    Q_INVOKABLE void composerSizeChanged(double width, double height);
    /// Loads the thread's history from the server again (the retry of its load error).
    Q_INVOKABLE void retryHistory();

signals:
    void containerChanged();
    void threadIdChanged();
    void focusRoomIdChanged();

private:
    void listenToChat();
    void listenToFocusRoom();
    void onChatState(const ChatState &state);
    void moveToCreatedThread(const QString &newThreadId);
    void leaveGoneFocusRoom();

    QPointer<state::Container> m_container;
    QString m_threadId;
    QString m_focusRoomId;
    bool m_complete = false;
    state::Subscription m_chat;
    state::Subscription m_focusRoom;
    std::optional<ChatState> m_lastState;
};

}  // namespace dorvo::chat
