// The message entries' surroundings for Qt Quick tests: a container whose thread histories,
// focus rooms and clipboard are fakes the test fills, made the QML engine's, the texts of both
// languages, and the messages and stream events the tests feed in, written as the server sends them.
#include "../copy/copy_test_support.h"
#include "entries_test_data.h"

#include <dorvo/chat/answer/copy/clipboard_service.h>
#include <dorvo/chat/answer/entries/open_sources.h>
#include <dorvo/chat/state/chat_message_value.h>
#include <dorvo/chat/state/chat_notifier.h>
#include <dorvo/chat/state/message_state.h>
#include <dorvo/chat/state/thread_history.h>
#include <dorvo/api/serialization/focus_rooms_tools_codecs.h>
#include <dorvo/focus_rooms/focus_rooms.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/shell/preferences_cache.h>
#include <dorvo/shell/texts.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqml.h>

#include <QCoroTimer>

#include <map>
#include <memory>

namespace dorvo::chat::answer::testing {

namespace {

json toJson(const QVariant &value)
{
    return json::parse(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact).toStdString());
}

}  // namespace

/// Thread histories as the bench holds them, for the fake server fetch.
using Histories = std::map<QString, std::vector<api::ChatMessageDto>>;

/// The server's history of a thread: what the bench holds for it.
class FakeHistoryFetch : public ThreadHistoryFetchNotifier {
public:
    FakeHistoryFetch(ThreadKey threadId, std::shared_ptr<Histories> histories)
        : ThreadHistoryFetchNotifier(threadId), m_threadId(std::move(threadId)), m_histories(std::move(histories))
    {
    }

protected:
    QCoro::Task<std::vector<api::ChatMessageDto>> load(state::Ref) override
    {
        const auto found = m_threadId ? m_histories->find(*m_threadId) : m_histories->end();
        co_return found == m_histories->end() ? std::vector<api::ChatMessageDto>{} : found->second;
    }

private:
    ThreadKey m_threadId;
    std::shared_ptr<Histories> m_histories;
};

/// How often each focus room was asked for.
using RoomLoads = std::map<QString, int>;

/// A focus room by id: "room-fails" cannot be loaded, "room-slow" never arrives, "room-reloads"
/// arrives once and never again, any other id is a room titled after the id's part behind "room-".
class FakeFocusRoom : public focus_rooms::FocusRoomByIdNotifier {
public:
    FakeFocusRoom(const QString &id, std::shared_ptr<RoomLoads> loads) : FocusRoomByIdNotifier(id), m_loads(std::move(loads)) {}

protected:
    QCoro::Task<api::FocusRoomDto> load(state::Ref ref) override
    {
        const QString id = focusRoomId();
        const int loads = ++(*m_loads)[id];
        if (id == QStringLiteral("room-slow") || (id == QStringLiteral("room-reloads") && loads > 1))
            co_await QCoro::sleepFor(std::chrono::hours(1));
        if (!ref.mounted() || id == QStringLiteral("room-fails"))
            throw std::runtime_error("Failed to load focus room");
        const json user = {{"id", "u1"},          {"email", "u1@example.invalid"}, {"role", "USER"},
                           {"firstName", "Ada"},  {"lastName", "Lovelace"},         {"isActive", true},
                           {"accessibleSpaces", json::array()}, {"groups", json::array()}};
        co_return fromJson<api::FocusRoomDto>(json{
            {"id", id.toStdString()},
            {"title", id.mid(5).toStdString()},
            {"description", ""},
            {"instructions", ""},
            {"owner", user},
            {"files", json::array()},
            {"isFavorite", false},
            {"myPermission", "OWNER"},
            {"accessPermissions", {{"groups", json::array()}, {"users", json::array()}, {"company", "NONE"}}}});
    }

private:
    std::shared_ptr<RoomLoads> m_loads;
};

class EntriesBench : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    /// English texts.
    Q_PROPERTY(dorvo::shell::AppTexts *texts READ texts CONSTANT)
    /// German texts.
    Q_PROPERTY(dorvo::shell::AppTexts *germanTexts READ germanTexts CONSTANT)
    /// Item writes the clipboard took.
    Q_PROPERTY(int copies READ copies)

public:
    explicit EntriesBench(QObject *parent = nullptr)
        : QObject(parent)
        , m_histories(std::make_shared<Histories>())
        , m_clipboard(std::make_shared<FakeClipboard>())
        , m_texts(new shell::AppTexts(shell::lookupAppLocalizations(QStringLiteral("en")), this))
        , m_germanTexts(new shell::AppTexts(shell::lookupAppLocalizations(QStringLiteral("de")), this))
        , m_container(std::make_unique<state::Container>(overrides()))
    {
    }
    ~EntriesBench() override
    {
        if (m_engine)
            state::Container::setForEngine(*m_engine, nullptr);
    }

    shell::AppTexts *texts() const { return m_texts; }
    shell::AppTexts *germanTexts() const { return m_germanTexts; }
    int copies() const { return static_cast<int>(m_clipboard->items.size() + m_clipboard->texts.size()); }

    /// A message from its wire form ({role, content, metadata, createdAt}; metadata and
    /// createdAt may be left out).
    Q_INVOKABLE dorvo::chat::ChatMessageValue message(const QVariantMap &wire) const
    {
        json value = toJson(wire);
        return ChatMessageValue(testing::message(
            messageJson(value.value("role", "ASSISTANT"), value.value("content", ""),
                        value.value("metadata", json::object()), value.value("createdAt", "2024-03-07T10:00:00.000Z"))));
    }
    /// The server's history of `threadId` (messages in wire form); set before the thread is shown.
    Q_INVOKABLE void setHistory(const QString &threadId, const QVariantList &messages)
    {
        std::vector<api::ChatMessageDto> list;
        for (const QVariant &wire : messages)
            list.push_back(*message(wire.toMap()).message());
        (*m_histories)[threadId] = list;
    }
    /// A tool call of the answer under `messageKey` starts.
    Q_INVOKABLE void startToolCall(const QString &messageKey, const QString &toolName, const QString &callName)
    {
        calls(messageKey)->started(fromJson<api::ChatStreamEventToolCallStartedDto>(
            json{{"type", "TOOL_CALL_STARTED"}, {"toolId", "t1"}, {"toolName", toolName.toStdString()},
                 {"toolCallName", callName.toStdString()}}));
    }
    /// The running call of that name finishes.
    Q_INVOKABLE void finishToolCall(const QString &messageKey, const QString &toolName, const QString &callName,
                                    bool succeeded, const QJsonValue &output, const QString &error = {})
    {
        json event = {{"type", "TOOL_CALL_FINISHED"},    {"toolId", "t1"},
                      {"toolName", toolName.toStdString()}, {"toolCallName", callName.toStdString()},
                      {"toolCallInput", {{"city", "Berlin"}}}, {"isToolCallSucceeded", succeeded}};
        if (!output.isUndefined() && !output.isNull())
            event["toolCallOutput"] = json::parse(QJsonDocument(QJsonArray{output}).toJson().toStdString())[0];
        if (!error.isEmpty())
            event["toolCallError"] = error.toStdString();
        calls(messageKey)->finished(fromJson<api::ChatStreamEventToolCallFinishedDto>(event));
    }
    /// A web search of the answer under `messageKey` starts.
    Q_INVOKABLE void startWebSearch(const QString &messageKey, const QString &callId, const QString &query)
    {
        searches(messageKey)->started(fromJson<api::ChatStreamEventWebSearchStartedDto>(
            json{{"type", "WEB_SEARCH_STARTED"}, {"webSearchCallId", callId.toStdString()},
                 {"webSearchRequest", {{"type", "SEARCH"}, {"query", query.toStdString()}}}}));
    }
    /// The search finishes with `websites` ({title, url, faviconUrl}).
    Q_INVOKABLE void finishWebSearch(const QString &messageKey, const QString &callId, const QString &query,
                                     bool succeeded, const QVariantList &websites)
    {
        searches(messageKey)->finished(fromJson<api::ChatStreamEventWebSearchFinishedDto>(
            json{{"type", "WEB_SEARCH_FINISHED"}, {"webSearchCallId", callId.toStdString()},
                 {"webSearchRequest", {{"type", "SEARCH"}, {"query", query.toStdString()}}},
                 {"webSearchResult", {{"websites", toJson(websites)}}}, {"isWebSearchSucceeded", succeeded}}));
    }
    /// The composer's draft of the conversation.
    Q_INVOKABLE QString draft(const QString &threadId) const
    {
        const std::optional<QString> key = threadId.isEmpty() ? std::nullopt : std::optional(threadId);
        return m_container->read(composerDraftProvider(key))->state();
    }
    /// The focus room is loaded again (as after a chat in it ended).
    Q_INVOKABLE void reloadFocusRoom(const QString &id) { m_container->invalidate(focus_rooms::focusRoomByIdProvider(id)); }
    /// How often the focus room was asked for.
    Q_INVOKABLE int focusRoomLoads(const QString &id) const
    {
        const auto found = m_roomLoads->find(id);
        return found == m_roomLoads->end() ? 0 : found->second;
    }
    /// How many sources the thread's side panel shows; -1 while it is closed.
    Q_INVOKABLE int openSourcesCount(const QString &threadId) const
    {
        const OpenSources &open = m_container->read(openSourcesProvider(threadId))->state();
        return open ? static_cast<int>(open->size()) : -1;
    }

    void classBegin() override {}
    void componentComplete() override
    {
        m_engine = qmlEngine(this);
        if (m_engine)
            state::Container::setForEngine(*m_engine, m_container.get());
    }

private:
    std::vector<state::Override> overrides()
    {
        const std::shared_ptr<Histories> histories = m_histories;
        const std::shared_ptr<RoomLoads> loads = m_roomLoads;
        return {
            threadHistoryFetchProvider.overrideWith([histories](state::Ref, const ThreadKey &threadId) {
                return std::make_unique<FakeHistoryFetch>(threadId, histories);
            }),
            focus_rooms::focusRoomByIdProvider.overrideWith(
                [loads](state::Ref, const QString &id) { return std::make_unique<FakeFocusRoom>(id, loads); }),
            clipboardServiceProvider.overrideWithValue(std::make_shared<ClipboardService>(m_clipboard)),
            shell::preferencesCacheProvider.overrideWithValue(englishPreferences()),
        };
    }

    static std::shared_ptr<shell::PreferencesCache> englishPreferences()
    {
        return test::runTask(shell::PreferencesCache::load(std::make_shared<shell::MemoryPreferencesStore>(
            shell::PreferenceMap{{QStringLiteral("language"), QStringLiteral("en")}})));
    }

    // Held by the bench for the rest of the test run, as the stream would hold them.
    ToolCallsNotifier *calls(const QString &key)
    {
        const auto member = toolCallsProvider(key);
        m_holds.push_back(m_container->hold(member));
        return m_container->read(member);
    }
    WebSearchesNotifier *searches(const QString &key)
    {
        const auto member = webSearchesProvider(key);
        m_holds.push_back(m_container->hold(member));
        return m_container->read(member);
    }

    std::shared_ptr<Histories> m_histories;
    std::shared_ptr<RoomLoads> m_roomLoads = std::make_shared<RoomLoads>();
    std::shared_ptr<FakeClipboard> m_clipboard;
    shell::AppTexts *m_texts;
    shell::AppTexts *m_germanTexts;
    std::unique_ptr<state::Container> m_container;
    std::vector<state::Subscription> m_holds;
    QQmlEngine *m_engine = nullptr;
};

}  // namespace dorvo::chat::answer::testing

namespace {

void registerEntriesBench()
{
    qmlRegisterType<dorvo::chat::answer::testing::EntriesBench>("Dorvo.Test.Entries", 1, 0, "EntriesBench");
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(registerEntriesBench)

#include "entries_bench.moc"
