#pragma once

#include <dorvo/engine/event_channel.h>
#include <dorvo/engine/method_channel.h>
#include <dorvo/engine/plugin_registry.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace dorvo::plugins {

class UrlInbox;

/// The browser step of sign-in and sign-out. It serves the channel "ai.dorvo/web_auth_session":
/// authenticate {url, callbackUrlScheme} opens the URL in the system browser and answers with the
/// first handed URL of that scheme; cancel ends the waiting step, which then answers the error
/// "CANCELED" (as does a step that a new authenticate replaces).
///
/// Handed URLs of the set-up scheme go to App as events on "ai.dorvo/web_auth_session/links";
/// links that come before App listens are held until it does.
class WebAuthSessionPlugin final : public QObject, public engine::Plugin {
    Q_OBJECT
public:
    /// The method channel's name.
    static constexpr const char *kChannel = "ai.dorvo/web_auth_session";
    /// The event channel of incoming links.
    static constexpr const char *kLinksChannel = "ai.dorvo/web_auth_session/links";
    /// The error code of a cancelled or replaced step.
    static constexpr const char *kCanceledCode = "CANCELED";
    /// Environment variable holding a command that opens URLs in place of the desktop's opener;
    /// the URL is appended as its last argument.
    static constexpr const char *kBrowserVariable = "DORVO_BROWSER";
    /// Most links held while App does not listen; older ones are dropped.
    static constexpr qsizetype kMaxHeldLinks = 8;

    /// Opens a URL in a browser; false when that could not be started.
    using Opener = std::function<bool(const QUrl &url)>;

    /// Creates the plugin on the registrar's messenger, fed by the process's URL inbox.
    static void registerWithRegistrar(engine::PluginRegistrar *registrar);
    /// Runs the command in DORVO_BROWSER with `url` appended, detached, or else asks the desktop
    /// to open `url`. False when neither could be started.
    static bool openInBrowser(const QUrl &url);

    /// Serves the channels on `messenger`, takes handed URLs from `inbox` and opens URLs with `opener`.
    WebAuthSessionPlugin(engine::BinaryMessenger *messenger, UrlInbox *inbox, Opener opener);
    ~WebAuthSessionPlugin() override;

private:
    struct Step {
        QString callbackScheme;
        engine::MethodResult result;
    };

    void handle(const engine::MethodCall &call, const engine::MethodResult &result);
    void authenticate(const engine::EncodableValue &arguments, const engine::MethodResult &result);
    void cancelStep();
    void receive(const QUrl &url);
    void sendLink(const QUrl &url);

    QPointer<engine::BinaryMessenger> m_messenger;
    Opener m_opener;
    std::optional<Step> m_step;
    std::optional<engine::EventSink> m_links;
    QList<QUrl> m_heldLinks;
};

}  // namespace dorvo::plugins
