/*
 * Keeps the settings an answer is sent with, separately for each pair of focus room and thread,
 * and reduces them to the form a request carries. ChatSettingsNotifier::build combines the user's
 * own choice, the server's settings and the defaults, in that order of precedence. updateSources
 * and setSettings record a choice; one made in a thread is then handed, by a queued call, to the
 * new chat of the same room. The new chat does not hand it on, so the chain ends there.
 */
#include "dorvo/chat/state/chat_settings.h"

#include "chat_texts.h"
#include "dorvo/chat/state/chat_threads.h"

#include <dorvo/api/client/api_exception.h>
#include <dorvo/api/client/endpoints/chat.h>
#include <dorvo/focus_rooms/focus_rooms.h>
#include <dorvo/focus_rooms/http_tool_model.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/session/current_user_details.h>

#include <QMetaObject>

namespace dorvo::chat {

using shell::appLogger;
using shell::LogError;

namespace {

// A string_view need not end in a zero byte, so its length is passed along.
QString wireText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QStringList textList(const std::vector<std::string> &texts)
{
    QStringList list;
    for (const auto &text : texts)
        list.append(QString::fromStdString(text));
    return list;
}

}  // namespace

api::ChatSettingsDto defaultChatSettings()
{
    return api::ChatSettingsDto::create([](api::ChatSettingsDtoBuilder &b) {
        b.setChatMode(api::ChatMode::KNOWLEDGEBASE_ACCESSIBLE_TO_USER);
        b.setSelectedResourceIds(std::vector<std::string>{});
        b.setSelectedHttpTools(api::OrderedSet<api::HttpToolResponseDto>{});
        b.setIsWebSearchEnabled(false);
    });
}

// The settings hold whole tools and a whole room, while the request carries only their ids.
// Without a room the room id stays unset.
api::ChatRequestSettingsDto requestSettingsFromChatSettings(const api::ChatSettingsDto &settings)
{
    std::vector<std::string> toolIds;
    for (const auto &tool : settings.selectedHttpTools())
        toolIds.push_back(focus_rooms::HttpToolModel::fromResponse(tool).id());
    return api::ChatRequestSettingsDto::create([&](api::ChatRequestSettingsDtoBuilder &b) {
        b.setChatMode(settings.chatMode());
        b.setSelectedResourceIds(settings.selectedResourceIds());
        b.setSelectedHttpToolIds(std::move(toolIds));
        b.setIsWebSearchEnabled(settings.isWebSearchEnabled());
        if (settings.focusRoom())
            b.setFocusRoomId(settings.focusRoom()->id());
    });
}

// An API error is rethrown and fails the load; any other standard exception is logged and yields
// nullopt. ChatSettingsNotifier::build ends up with the defaults in both cases, unless the user
// has already chosen.
QCoro::Task<std::optional<api::ChatSettingsDto>> LastChatSettingsNotifier::load(state::Ref ref)
{
    try {
        const std::shared_ptr<api::ApiClient> client = ref.watch(shell::apiClientProvider);
        const auto response = co_await api::ChatApi::create(*client).getChatSettings(m_scope);
        co_return response.data;
    } catch (const api::ApiException &error) {
        appLogger().error(QStringLiteral("API error while loading last chat settings"), LogError(error));
        throw;
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Failed to load last chat settings"), LogError(error),
                          detail::stackOf("LastChatSettingsNotifier::load"));
    }
    co_return std::nullopt;
}

std::optional<api::ChatSettingsDto> ChatSettingsNotifier::build()
{
    if (m_key.threadId) {
        // Watched before the early return below, so the thread is a dependency even when a choice
        // exists.
        ChatThreadNotifier *thread = ref().watch(chatThreadProvider(*m_key.threadId));
        // What the user chose stays: the thread arriving late or coming back with a new title
        // or position carries the server's older settings, not a newer choice.
        if (m_chosen)
            return *m_chosen;
        const auto &value = thread->state();
        // Loaded data may still be an empty optional, hence the second test. In that case, and
        // while the thread is loading or has failed, the defaults apply.
        if (value.status() == state::AsyncValue<std::optional<api::ChatThreadDto>>::Status::Data && *value.valueOrNull())
            return (*value.valueOrNull())->chatSettings();
        return defaultChatSettings();
    }

    // The new chat's settings are shared by every new chat of the room for the whole run.
    if (!m_keepAlive.isOpen())
        m_keepAlive = ref().keepAlive();
    const std::optional<QString> userId = ref().watch(shell::currentUserIdProvider);
    if (userId != m_builtForUser) {
        // Another user starts over from their own last used settings.
        m_chosen.reset();
        m_builtForUser = userId;
    }
    LastChatSettingsNotifier *last = ref().watch(lastChatSettingsProvider);
    std::optional<api::ChatSettingsDto> lastUsed;
    if (last->state().status() == state::AsyncValue<std::optional<api::ChatSettingsDto>>::Status::Data)
        lastUsed = *last->state().valueOrNull();
    // A choice made before the last used settings arrived is newer than they are.
    const api::ChatSettingsDto base = m_chosen ? *m_chosen : lastUsed.value_or(defaultChatSettings());

    // The room comes from the key and not from the base settings. If the key names room A and the
    // last used settings hold room B, the result has no room until A is loaded, and then A.
    std::optional<api::FocusRoomDto> room;
    if (m_key.focusRoomId) {
        focus_rooms::FocusRoomByIdNotifier *byId = ref().watch(focus_rooms::focusRoomByIdProvider(*m_key.focusRoomId));
        if (byId->state().status() == state::AsyncValue<api::FocusRoomDto>::Status::Data)
            room = *byId->state().valueOrNull();
    }
    return base.rebuild([&room](api::ChatSettingsDtoBuilder &b) {
        if (room)
            b.setFocusRoom(*room);
        else
            b.clearFocusRoom();
    });
}

QString ChatSettingsNotifier::chatModeText() const
{
    return wireText(api::name(settings().chatMode()));
}

QStringList ChatSettingsNotifier::selectedResourceIds() const
{
    return textList(settings().selectedResourceIds());
}

// Goes through the request form, so the views see the same ids that a send would carry.
QStringList ChatSettingsNotifier::selectedToolIds() const
{
    return textList(requestSettingsFromChatSettings(settings()).selectedHttpToolIds());
}

QString ChatSettingsNotifier::focusRoomIdText() const
{
    return settings().focusRoom() ? QString::fromStdString(settings().focusRoom()->id()) : QString();
}

QString ChatSettingsNotifier::focusRoomTitle() const
{
    return settings().focusRoom() ? QString::fromStdString(settings().focusRoom()->title()) : QString();
}

// An absent argument keeps the current value, and a non-empty selection forces SELECTION whatever
// mode comes with it. AI_ONLY with ids {a} therefore gives SELECTION with {a}, while AI_ONLY
// alone, coming from SELECTION with {a}, gives AI_ONLY without ids.
void ChatSettingsNotifier::updateSources(std::optional<api::ChatMode> mode,
                                         std::optional<std::vector<std::string>> selectedResourceIds)
{
    const api::ChatSettingsDto current = settings();
    api::ChatMode newMode = mode.value_or(current.chatMode());
    std::vector<std::string> ids = selectedResourceIds.value_or(current.selectedResourceIds());
    if (selectedResourceIds && !selectedResourceIds->empty())
        newMode = api::ChatMode::SELECTION;
    // These two modes do not use a selection, so ids left from before are dropped and do not
    // return when the mode changes back.
    if (newMode == api::ChatMode::AI_ONLY || newMode == api::ChatMode::KNOWLEDGEBASE_ACCESSIBLE_TO_USER)
        ids.clear();
    // An unchanged result returns before setSettings, so it is not recorded as a choice and not
    // handed to new chats.
    if (newMode == current.chatMode() && ids == current.selectedResourceIds())
        return;
    appLogger().debug(QStringLiteral("Updating chat settings -> mode: ") + wireText(api::name(newMode)) +
                      QStringLiteral(", ids: [") + textList(ids).join(QStringLiteral(", ")) + QLatin1Char(']'));
    setSettings(current.rebuild([&](api::ChatSettingsDtoBuilder &b) {
        b.setChatMode(newMode);
        b.setSelectedResourceIds(ids);
    }));
}

// The choice is recorded even if the state is already equal, so a later rebuild keeps it; it is
// handed on only when setState returns true.
void ChatSettingsNotifier::setSettings(const api::ChatSettingsDto &settings)
{
    m_chosen = settings;
    if (setState(settings))
        rememberForNewChats();
}

void ChatSettingsNotifier::updateSourcesFromView(const QString &mode, const QVariant &selectedResourceIds)
{
    // An empty or unknown mode text matches no value and leaves this unset, which updateSources
    // reads as keeping the current mode.
    std::optional<api::ChatMode> chosen;
    for (const api::ChatMode value : api::EnumTraits<api::ChatMode>::kValues) {
        if (!mode.isEmpty() && wireText(api::name(value)) == mode)
            chosen = value;
    }
    std::optional<std::vector<std::string>> ids;
    // An invalid or null variant means keep the current ids, whereas an empty list is passed on as
    // an empty selection.
    if (selectedResourceIds.isValid() && !selectedResourceIds.isNull()) {
        ids.emplace();
        for (const QString &id : selectedResourceIds.toStringList())
            ids->push_back(id.toStdString());
    }
    updateSources(chosen, std::move(ids));
}

void ChatSettingsNotifier::rememberForNewChats()
{
    // Only a thread's changes are handed on; the new chat's own are its own already.
    if (!m_key.threadId)
        return;
    const state::AliveToken alive = aliveToken();
    // Queued, so the other notifier changes only after the current call has finished. settings()
    // is read when the call runs: two quick changes both hand on the newer one. The token covers
    // this notifier ending in between.
    QMetaObject::invokeMethod(
        this,
        [this, alive] {
            if (!alive)
                return;
            appLogger().debug(QStringLiteral("Updating last used chat settings for new chats from threadId ") +
                              *m_key.threadId + QStringLiteral(" and frId ") +
                              m_key.focusRoomId.value_or(QStringLiteral("null")));
            ref().read(chatSettingsProvider(ChatKey{m_key.focusRoomId, std::nullopt}))->setSettings(settings());
        },
        Qt::QueuedConnection);
}

const state::NotifierProviderFamily<ChatSettingsNotifier, ChatKey> chatSettingsProvider(
    QStringLiteral("chatSettingsProvider"));
const state::NotifierProvider<LastChatSettingsNotifier> lastChatSettingsProvider(
    QStringLiteral("lastChatSettingsProvider"));

}  // namespace dorvo::chat

#include "dorvo/chat/state/moc_chat_settings.cpp"
