#include "dorvo/shell/login/login_session.h"

#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/session/auth_notifier.h>

#include <QPointer>

namespace dorvo::shell {

namespace {

// Free function: the session may be disposed while the browser step runs; its own operation then
// ends without resuming anyone, and the screen's operation settles as abandoned.
QCoro::Task<ui_kit::UiResult> loginThrough(QPointer<AuthNotifier> auth, QPointer<AppSettings> settings,
                                           std::optional<QString> email, std::optional<QString> redirectUrl)
{
    if (!auth)
        co_return ui_kit::UiResult::cancelled();
    const api::UiResponseModel result = co_await auth->login(std::move(email), std::move(redirectUrl));
    // The message in the language the screen shows when the sign-in ends.
    const bool english = settings ? settings->localeName() == QLatin1String("en")
                                  : currentMessageContext().english;
    co_return api::toUiResult(result, english ? api::MessageContext::English() : api::MessageContext::German());
}

/// The login screen's view of the app's session.
class AuthLoginSession final : public LoginSession {
public:
    AuthLoginSession(AuthNotifier *auth, AppSettings *settings, std::shared_ptr<oidc::BrowserSession> browser)
        : m_auth(auth), m_settings(settings), m_browser(std::move(browser))
    {
    }

    QCoro::Task<ui_kit::UiResult> login(std::optional<QString> email, std::optional<QString> redirectUrl) override
    {
        return loginThrough(m_auth, m_settings, std::move(email), std::move(redirectUrl));
    }

    oidc::BrowserSession *browserSession() const override { return m_browser.get(); }

private:
    QPointer<AuthNotifier> m_auth;
    QPointer<AppSettings> m_settings;
    std::shared_ptr<oidc::BrowserSession> m_browser;
};

}  // namespace

const state::Provider<std::shared_ptr<LoginSession>> loginSessionProvider(
    QStringLiteral("loginSessionProvider"),
    [](state::Ref ref) -> std::shared_ptr<LoginSession> {
        return std::make_shared<AuthLoginSession>(ref.read(authProvider), ref.read(appSettingsProvider),
                                                  ref.watch(browserSessionProvider));
    },
    state::Lifetime::KeepAlive);

}  // namespace dorvo::shell
