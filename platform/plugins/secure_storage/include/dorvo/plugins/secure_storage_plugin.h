#pragma once

#include <dorvo/engine/method_channel.h>
#include <dorvo/engine/plugin_registry.h>
#include <dorvo/plugins/keychain_backend.h>

#include <QHash>
#include <QPointer>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

namespace dorvo::plugins {

/// The secure key-value store of the platform. It serves the channel "ai.dorvo/secure_storage"
/// with read {key} → text or null, write {key, value} and delete {key}, answered strictly in the
/// order they arrive: a delete sent before a read is done before the read starts.
///
/// When no keyring answers the first call, the store keeps its values in memory for the rest of
/// the run (logged once); secrets never go to a plain file.
class SecureStoragePlugin final : public engine::Plugin {
public:
    /// The channel's name.
    static constexpr const char *kChannel = "ai.dorvo/secure_storage";
    /// The service name under which the secrets are filed in the keyring.
    static constexpr const char *kService = "ai.dorvo.app";
    /// Environment variable that files the secrets under another service name, so a client run
    /// against local stand-in servers never touches the user's real session.
    static constexpr const char *kServiceVariable = "DORVO_KEYRING_SERVICE";

    /// Creates the plugin on the registrar's messenger over the desktop's keyring.
    static void registerWithRegistrar(engine::PluginRegistrar *registrar);

    /// Serves the channel on `messenger`, keeping the secrets in `backend`.
    SecureStoragePlugin(engine::BinaryMessenger *messenger, std::unique_ptr<KeychainBackend> backend);
    ~SecureStoragePlugin() override;
    SecureStoragePlugin(const SecureStoragePlugin &) = delete;
    SecureStoragePlugin &operator=(const SecureStoragePlugin &) = delete;

private:
    enum class Kind { Read, Write, Delete };
    struct Request {
        Kind kind;
        QString key;
        QString value;
        engine::MethodResult result;
    };

    void handle(const engine::MethodCall &call, const engine::MethodResult &result);
    void startNext();
    void finish(const KeychainBackend::Answer &answer);
    void applyToMemory(const Request &request);

    QPointer<engine::BinaryMessenger> m_messenger;
    std::unique_ptr<KeychainBackend> m_backend;
    std::deque<Request> m_queue;
    bool m_running = false;
    bool m_draining = false;
    // Set once a call has reached the keyring: from then on its errors are errors, not a reason
    // to leave it.
    bool m_keyringAnswered = false;
    std::optional<QHash<QString, QString>> m_memory;
    // Backend answers that come after the plugin went find this expired.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace dorvo::plugins
