#pragma once

#include <dorvo/api/model/chat.h>
#include <dorvo/http/request_scope.h>
#include <dorvo/state/family.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/qml_base.h>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace dorvo::chat {

/// Which conversation a chat's settings belong to: the page's focus room (or none) and the
/// thread (none for a new chat).
struct ChatKey {
    std::optional<QString> focusRoomId;
    std::optional<QString> threadId;
    bool operator==(const ChatKey &) const = default;
};
inline size_t qHash(const ChatKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.focusRoomId.value_or(QString()), key.focusRoomId.has_value(),
                      key.threadId.value_or(QString()), key.threadId.has_value());
}

/// Knowledge base of the user, no tools, no web search, no focus room.
api::ChatSettingsDto defaultChatSettings();
/// What a send asks for: the settings by ids (each tool read with HttpToolModel::fromResponse).
api::ChatRequestSettingsDto requestSettingsFromChatSettings(const api::ChatSettingsDto &settings);

/// The settings the user last used, as the server keeps them (none for an empty answer). An API
/// error is logged and passed on; any other failure is logged and gives none.
class LastChatSettingsNotifier : public state::AsyncNotifier<std::optional<api::ChatSettingsDto>> {
protected:
    QCoro::Task<std::optional<api::ChatSettingsDto>> load(state::Ref ref) override;

private:
    http::RequestScope m_scope;
};

/// The settings of one conversation. A thread starts with the settings stored on it (the default
/// ones while it loads or when it cannot be had); a new chat with the last used ones (with the
/// page's focus room, or without any outside a room), and it lives for the whole run. A change
/// the user makes on a thread is handed on to the new chat of the same room. A choice the user
/// made outlives every later recomputation (until another user signs in).
class ChatSettingsNotifier
    : public DORVO_QML_BASE(dorvo::state::NotifierBase, state::Notifier<std::optional<api::ChatSettingsDto>>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through ChatSettingsHandle")
    /// "AI_ONLY", "KNOWLEDGEBASE_ACCESSIBLE_TO_USER" or "SELECTION".
    Q_PROPERTY(QString chatMode READ chatModeText NOTIFY stateChanged)
    /// The selected resources.
    Q_PROPERTY(QStringList selectedResourceIds READ selectedResourceIds NOTIFY stateChanged)
    /// The ids of the selected tools.
    Q_PROPERTY(QStringList selectedToolIds READ selectedToolIds NOTIFY stateChanged)
    /// Web search on or off.
    Q_PROPERTY(bool isWebSearchEnabled READ isWebSearchEnabled NOTIFY stateChanged)
    /// The focus room's id, or empty.
    Q_PROPERTY(QString focusRoomId READ focusRoomIdText NOTIFY stateChanged)
    /// The focus room's title, or empty.
    Q_PROPERTY(QString focusRoomTitle READ focusRoomTitle NOTIFY stateChanged)

public:
    explicit ChatSettingsNotifier(ChatKey key) : m_key(std::move(key)) {}

    /// The settings (always set once built; the state is optional only for want of a default value).
    api::ChatSettingsDto settings() const { return state().value_or(defaultChatSettings()); }

    QString chatModeText() const;
    QStringList selectedResourceIds() const;
    QStringList selectedToolIds() const;
    bool isWebSearchEnabled() const { return settings().isWebSearchEnabled(); }
    QString focusRoomIdText() const;
    QString focusRoomTitle() const;

    /// Changes the source mode and the selection: given ids force "SELECTION", the two other
    /// modes clear the ids; nothing happens when mode and ids stay the same.
    void updateSources(std::optional<api::ChatMode> mode, std::optional<std::vector<std::string>> selectedResourceIds);
    /// Replaces the settings (the tool and web-search pickers).
    void setSettings(const api::ChatSettingsDto &settings);

    /// updateSources for views: an empty mode keeps the mode, an undefined list keeps the ids.
    Q_INVOKABLE void updateSourcesFromView(const QString &mode, const QVariant &selectedResourceIds);

protected:
    std::optional<api::ChatSettingsDto> build() override;

private:
    void rememberForNewChats();

    ChatKey m_key;
    state::KeepAliveLink m_keepAlive;
    /// The settings as the user last set them here; a rebuild starts from them, not from the
    /// server's copy, so a late answer cannot undo them.
    std::optional<api::ChatSettingsDto> m_chosen;
    /// The user the new chat's settings were last built for.
    std::optional<QString> m_builtForUser;
};

/// The settings of each conversation.
extern const state::NotifierProviderFamily<ChatSettingsNotifier, ChatKey> chatSettingsProvider;
/// The last used settings.
extern const state::NotifierProvider<LastChatSettingsNotifier> lastChatSettingsProvider;

}  // namespace dorvo::chat
