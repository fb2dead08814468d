#pragma once

#include "dorvo/chat/state/frame_clock.h"

#include <dorvo/api/model/chat.h>
#include <dorvo/state/family.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/qml_base.h>

#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvo::chat {

/// One tool call of an answer, as the stream reports it (running, then finished).
struct ChatToolCall {
    std::string toolName;
    std::string toolCallName;
    bool isFinished = false;
    std::optional<bool> isSucceeded;
    std::optional<api::OrderedMap<api::JsonValue>> input;
    std::optional<api::JsonValue> output;
    std::optional<api::MCPToolCallError> error;

    /// A running call from its start event.
    static ChatToolCall started(const api::ChatStreamEventToolCallStartedDto &event);
    /// A finished call from its finish event.
    static ChatToolCall finished(const api::ChatStreamEventToolCallFinishedDto &event);
    bool operator==(const ChatToolCall &) const = default;
};

/// One web search of an answer, matched by its call id.
struct ChatWebSearch {
    std::string webSearchCallId;
    api::WebSearchRequestResponseDto request;
    bool isFinished = false;
    std::optional<bool> isSucceeded;
    std::vector<api::WebSearchWebsiteDto> results;

    /// A running search from its start event.
    static ChatWebSearch started(const api::ChatStreamEventWebSearchStartedDto &event);
    /// A finished search from its finish event.
    static ChatWebSearch finished(const api::ChatStreamEventWebSearchFinishedDto &event);
    bool operator==(const ChatWebSearch &) const = default;
};

/// The answer being streamed, under its message key. The text grows in one buffer: a chunk is
/// appended in place, watchers hear of it at most once per frame, and the message with its text
/// is made only when someone reads it. It keeps itself alive from creation until clear().
class ChatMessageNotifier : public dorvo::state::NotifierBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through ChatMessageHandle")
    /// True while a message is held.
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY stateChanged)
    /// The message's text so far.
    Q_PROPERTY(QString content READ contentText NOTIFY stateChanged)
    /// How many sources the message has.
    Q_PROPERTY(int sourceCount READ sourceCount NOTIFY stateChanged)

public:
    explicit ChatMessageNotifier(QString messageKey, std::shared_ptr<FrameClock> clock);
    ~ChatMessageNotifier() override;

    /// The held message with all text received so far, or none.
    std::optional<api::ChatMessageDto> message() const;
    /// True while a message is held.
    bool hasMessage() const { return m_message.has_value(); }
    /// The text so far (a copy).
    QString contentText() const;
    /// The number of sources of the held message.
    int sourceCount() const;
    /// The length of the text so far in bytes (no copy).
    std::size_t contentSize() const { return m_buffer.size(); }

    /// The held message becomes `message`.
    void set(const api::ChatMessageDto &message);
    /// The held message's text becomes `text` (nothing without a message); announced with the frame.
    void setContent(std::string text);
    /// Appends `chunk` to the held message's text (nothing without a message); announced with the frame.
    void appendContent(std::string_view chunk);
    /// Appends `sources` to the held message's source list (nothing without a message).
    void setSources(const std::vector<api::ChatStreamEventSourcesDtoAllOfSources> &sources);
    /// Forgets the message and lets the notifier go once nothing watches it.
    void clear();

protected:
    void onBuild() override;

private:
    void textChanged();
    void announce();

    QString m_key;
    std::shared_ptr<FrameClock> m_clock;
    mutable std::optional<api::ChatMessageDto> m_message;
    std::string m_buffer;
    mutable bool m_textAhead = false;  // m_buffer holds text that m_message does not carry yet
    bool m_unannounced = false;
    bool m_frameRequested = false;
    bool m_built = false;
    state::KeepAliveLink m_keepAlive;
};

/// A list of T that the stream of one answer fills; it keeps itself alive from its first event
/// until release().
template <typename T>
class StreamedListNotifier : public state::Notifier<std::vector<T>> {
public:
    /// Drops the keep-alive; the list stays while a screen watches it.
    void release() { m_keepAlive.close(); }

protected:
    std::vector<T> build() override { return {}; }
    void holdOn()
    {
        if (!m_keepAlive.isOpen())
            m_keepAlive = this->ref().keepAlive();
    }

private:
    state::KeepAliveLink m_keepAlive;
};

/// The tool calls of one answer.
class ToolCallsNotifier : public StreamedListNotifier<ChatToolCall> {
public:
    /// Appends a running call (no de-duplication).
    void started(const api::ChatStreamEventToolCallStartedDto &event);
    /// Completes the first running call of the same toolCallName; dropped when there is none.
    void finished(const api::ChatStreamEventToolCallFinishedDto &event);
};

/// The web searches of one answer.
class WebSearchesNotifier : public StreamedListNotifier<ChatWebSearch> {
public:
    /// Appends a running search, or replaces a running one of the same id; a finished one stays.
    void started(const api::ChatStreamEventWebSearchStartedDto &event);
    /// Replaces the search of the same id by the finished one, or appends it.
    void finished(const api::ChatStreamEventWebSearchFinishedDto &event);
};

/// A set of text ids; every change makes a new set.
class IdSetNotifier : public state::Notifier<QSet<QString>> {
public:
    /// The set with `id` added.
    void add(const QString &id);
    /// The set without `id`.
    void remove(const QString &id);
    /// Whether `id` is in the set.
    bool contains(const QString &id) const { return state().contains(id); }

protected:
    QSet<QString> build() override { return {}; }
};

/// The streamed answer under each message key.
extern const state::NotifierProviderFamily<ChatMessageNotifier, QString> chatMessageProvider;
/// The tool calls of the answer under each message key.
extern const state::NotifierProviderFamily<ToolCallsNotifier, QString> toolCallsProvider;
/// The web searches of the answer under each message key.
extern const state::NotifierProviderFamily<WebSearchesNotifier, QString> webSearchesProvider;
/// The threads created by answer streams that still run; lives with the app.
extern const state::NotifierProvider<IdSetNotifier> streamingThreadIdsProvider;

}  // namespace dorvo::chat
