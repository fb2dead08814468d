#pragma once

#include <dorvo/api/model/chat.h>
#include <dorvo/chat/stream/chat_stream_client.h>
#include <dorvo/state/family.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/qml_base.h>

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace dorvo::api {
class ApiClient;
}

namespace dorvo::chat {

/// What the chat page shows of one conversation.
struct ChatState {
    std::optional<QString> chatThreadId;
    std::optional<QString> newChatThreadId;
    std::optional<QString> currentMessageId;
    bool isStreaming = false;
    bool hasError = false;
    std::optional<QString> errorMessage;

    bool operator==(const ChatState &) const = default;
    /// "ChatState(chatThreadId: ..., newChatThreadId: ..., currentMessageId: ..., isStreaming: ...,
    /// hasError: ..., errorMessage: ...)", "null" for a field without a value.
    QString toString() const;
};
/// Combines the type and the six fields.
size_t qHash(const ChatState &state, size_t seed = 0);

/// Opens an answer stream (ChatStreamClient::openStream, unless a test puts a fake in its place).
using ChatStreamOpener = std::function<std::unique_ptr<ChatStreamSubscription>(
    const api::ApiClient &, std::shared_ptr<ChatStreamCancelHandle>, const api::ChatStreamRequestDto &, ChatStreamListener)>;
/// How the chat streams its answers.
extern const state::Provider<ChatStreamOpener> chatStreamOpenerProvider;

/// True when the session has a valid access token (refreshing it first when needed).
using ChatTokenCheck = std::function<QCoro::Task<bool>()>;
/// The session's token check (the session's AuthNotifier::ensureValidToken).
extern const state::Provider<ChatTokenCheck> chatTokenCheckProvider;

namespace detail {
struct StreamRun;
}

/// One conversation: it sends the user's message, writes the streamed answer, its sources, tool
/// calls and web searches into the message-level state, turns a new chat into the thread the
/// backend creates, and finishes on the stream's end, on an error or when the user stops it.
/// It is rebuilt (and any running stream cancelled with "disposed") when the session's API
/// client is replaced; disposing it does the same.
class ChatNotifier : public DORVO_QML_BASE(dorvo::state::NotifierBase, state::Notifier<ChatState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through ChatHandle")
    /// The thread of this conversation, or empty for a new chat.
    Q_PROPERTY(QString chatThreadId READ chatThreadId NOTIFY stateChanged)
    /// Set on a new chat once the backend created its thread (the page moves there), else empty.
    Q_PROPERTY(QString newChatThreadId READ newChatThreadId NOTIFY stateChanged)
    /// The key of the answer being streamed, or empty.
    Q_PROPERTY(QString currentMessageId READ currentMessageId NOTIFY stateChanged)
    /// True while an answer streams.
    Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY stateChanged)
    /// True when the last stream ended with an error.
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    /// The error text of the last stream, or empty.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)

public:
    explicit ChatNotifier(std::optional<QString> threadId);
    ~ChatNotifier() override;

    QString chatThreadId() const { return state().chatThreadId.value_or(QString()); }
    QString newChatThreadId() const { return state().newChatThreadId.value_or(QString()); }
    QString currentMessageId() const { return state().currentMessageId.value_or(QString()); }
    bool isStreaming() const { return state().isStreaming; }
    bool hasError() const { return state().hasError; }
    QString errorMessage() const { return state().errorMessage.value_or(QString()); }

    /// Sends `text` with the settings of (focusRoomId, this thread); true when the stream opened.
    QCoro::Task<bool> sendMessage(QString text, std::optional<QString> focusRoomId);
    /// Stops the running answer; what arrived so far stays.
    Q_INVOKABLE void cancelStreaming();
    /// Ends the running stream: the answer goes into the history, the thread to the top of the list.
    QCoro::Task<void> finishStream(std::optional<api::ChatSettingsDto> settings = std::nullopt, bool hasError = false,
                                   std::optional<QString> errorMessage = std::nullopt);
    /// Takes over the stream of the new chat whose thread this is.
    void adoptStream(QString messageKey, std::shared_ptr<ChatStreamCancelHandle> cancelHandle,
                     std::unique_ptr<ChatStreamSubscription> subscription, std::shared_ptr<detail::StreamRun> run);

protected:
    ChatState build() override;

private:
    friend struct detail::StreamRun;
    void onStreamEvent(std::shared_ptr<detail::StreamRun> run, const api::ChatStreamEventDto &event);
    QCoro::Task<void> onThreadCreated(std::shared_ptr<detail::StreamRun> run, QString newThreadId);
    void holdOn();
    void dropStream(const QString &reason);

    std::optional<QString> m_threadId;
    std::shared_ptr<api::ApiClient> m_apiClient;
    std::shared_ptr<ChatStreamCancelHandle> m_cancelHandle;
    std::unique_ptr<ChatStreamSubscription> m_subscription;
    std::shared_ptr<detail::StreamRun> m_run;
    state::KeepAliveLink m_keepAlive;
};

/// The composer's draft of one conversation (none: the new chat); starts empty.
class ComposerDraftNotifier : public state::Notifier<QString> {
public:
    /// The draft becomes `text`. A draft with text outlives the composers that show it, so it is
    /// still there when the user comes back to the conversation; an emptied one lets go.
    void set(const QString &text);

protected:
    QString build() override { return {}; }

private:
    state::KeepAliveLink m_keepAlive;
};

/// The conversation of each thread (none: the new chat).
extern const state::NotifierProviderFamily<ChatNotifier, std::optional<QString>> chatNotifierProvider;
/// The composer's draft of each conversation.
extern const state::NotifierProviderFamily<ComposerDraftNotifier, std::optional<QString>> composerDraftProvider;

}  // namespace dorvo::chat
