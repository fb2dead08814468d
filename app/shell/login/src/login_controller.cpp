/*
 * Connects the login screen to the app's providers. Once the component is complete, attach() holds
 * the providers, caches their objects and forwards their signals; detach() undoes this when the
 * container changes or the controller ends. The calls from QML use the cached objects and return
 * operations that settle with a result, also when an object they need is absent. The legal links
 * are copied into members, so they are compared before a change is announced.
 */
#include "dorvo/shell/login/login_controller.h"

#include <dorvo/shell/remote_config.h>
#include <dorvo/shell/server_urls.h>
#include <dorvo/shell/texts.h>
#include <dorvo/state/qml_operation.h>

#include <QQmlEngine>

namespace dorvo::shell {

namespace {

// Only values cross the suspension: the controller may be gone when the store answers.
QCoro::Task<ui_kit::UiResult> settled(QCoro::Task<void> write, std::shared_ptr<const AppLocalizations> texts)
{
    // A ServerConfigError becomes a failed result with a text for the user; any other exception
    // leaves through the task.
    try {
        co_await std::move(write);
    } catch (const ServerConfigError &error) {
        co_return ui_kit::UiResult::failure(error.kind() == ServerConfigError::Kind::InsecureUrl
                                                ? texts->serverUrlNotSecure()
                                                : texts->configurationNotSaved());
    }
    co_return ui_kit::UiResult::success(texts->configurationSaved());
}

// Also answers for missing settings or texts, so the message stays empty and the QML caller still
// gets an operation that settles.
QCoro::Task<ui_kit::UiResult> withoutSession()
{
    co_return ui_kit::UiResult::failure(QString());
}

std::optional<QString> unlessEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

LoginController::LoginController(QObject *parent) : QObject(parent) {}

LoginController::~LoginController()
{
    detach();
}

void LoginController::setContainer(state::Container *container)
{
    if (m_container == container)
        return;
    m_container = container;
    // Before completion the container is only stored; attaching here as well would double the
    // holds and connections when componentComplete() attaches. detach() works on the cached
    // objects, so it still releases the old container's after m_container has changed.
    if (m_complete) {
        detach();
        attach();
    }
    // Sent after attaching, because texts and pendingDeployment use this signal too and must
    // already return the new objects.
    emit containerChanged();
}

AppTexts *LoginController::texts() const
{
    auto *notifier = qobject_cast<CurrentTextsNotifier *>(m_textsNotifier.data());
    return notifier ? notifier->texts() : nullptr;
}

bool LoginController::waitingForBrowser() const
{
    return m_browser && m_browser->waiting();
}

bool LoginController::isAllowedServerUrl(const QString &url) const
{
    return shell::isAllowedServerUrl(url);
}

QCoro::QmlTask LoginController::saveServerConfig(const QString &apiBaseUrl, const QString &clientId,
                                                 const QString &issuer)
{
    auto *textsNotifier = qobject_cast<CurrentTextsNotifier *>(m_textsNotifier.data());
    if (!m_settings || !textsNotifier)
        return state::qmlOperation(this, withoutSession());
    // The texts are taken at the call, together with the start of the write, so the task needs
    // nothing from the controller later.
    return state::qmlOperation(
        this, settled(m_settings->saveServerConfig(apiBaseUrl, clientId, issuer), textsNotifier->localizations()));
}

QCoro::QmlTask LoginController::clearServerConfig()
{
    auto *textsNotifier = qobject_cast<CurrentTextsNotifier *>(m_textsNotifier.data());
    if (!m_settings || !textsNotifier)
        return state::qmlOperation(this, withoutSession());
    return state::qmlOperation(this, settled(m_settings->clearServerConfig(), textsNotifier->localizations()));
}

QCoro::QmlTask LoginController::login(const QString &email, const QString &redirectUrl)
{
    if (!m_session)
        return state::qmlOperation(this, withoutSession());
    // Empty fields become absent values here, so the session does not receive an empty login hint
    // or return location.
    return state::qmlOperation(this, m_session->login(unlessEmpty(email), unlessEmpty(redirectUrl)));
}

void LoginController::cancelBrowser()
{
    if (m_browser)
        m_browser->cancel();
}

void LoginController::componentComplete()
{
    m_complete = true;
    // A container set from QML takes precedence over the engine's.
    if (!m_container)
        m_container = state::Container::forEngine(qmlEngine(this));
    attach();
    emit containerChanged();
}

void LoginController::attach()
{
    if (!m_container)
        return;
    state::Container &container = *m_container;
    // The holds come before the reads and last until detach(), since most pointers cached below do
    // not own their objects.
    for (const state::ProviderBase *provider : std::initializer_list<const state::ProviderBase *>{
             &appSettingsProvider, &currentTextsProvider, &configProvider, &pendingDeploymentProvider,
             &loginSessionProvider})
        m_holds.push_back(container.hold(*provider));
    m_settings = container.read(appSettingsProvider);
    m_textsNotifier = container.read(currentTextsProvider);
    m_pending = container.read(pendingDeploymentProvider);
    m_session = container.read(loginSessionProvider);
    m_config = container.read(configProvider);
    m_browser = m_session ? m_session->browserSession() : nullptr;

    connect(m_settings, &state::NotifierBase::stateChanged, this, &LoginController::settingsChanged);
    // Passing this as the context ties the lambda to the controller, which lets detach() remove it
    // along with the other connections.
    connect(m_config, &state::NotifierBase::stateChanged, this, [this] { readLinks(); });
    if (m_browser)
        connect(m_browser, &oidc::BrowserSession::waitingChanged, this, &LoginController::waitingForBrowserChanged);
    // The connections report only later changes, so the present values are read and announced once
    // here.
    readLinks();
    emit settingsChanged();
    emit waitingForBrowserChanged();
}

void LoginController::detach()
{
    // Disconnecting needs the cached pointers, so it precedes the clearing. Otherwise objects of a
    // former container that live on would keep signalling this controller.
    for (QObject *source : {static_cast<QObject *>(m_settings.data()), static_cast<QObject *>(m_config.data()),
                            static_cast<QObject *>(m_browser.data())}) {
        if (source)
            disconnect(source, nullptr, this, nullptr);
    }
    m_settings.clear();
    m_textsNotifier.clear();
    m_pending.clear();
    m_browser.clear();
    m_config.clear();
    m_session.reset();
    // The holds go last, as releasing them may end the objects the members above pointed to.
    m_holds.clear();
}

void LoginController::readLinks()
{
    auto *config = dynamic_cast<ConfigNotifier *>(m_config.data());
    // Without a configuration the links keep their last values.
    if (!config)
        return;
    const UrlConfigModel &urls = config->state().urlConfig->value();
    // The configuration can change in other parts, so linksChanged is sent only when one of the
    // two addresses differs, and after both are stored.
    if (urls.privacyPolicyApp == m_privacyPolicyUrl && urls.termsAndConditionsApp == m_termsUrl)
        return;
    m_privacyPolicyUrl = urls.privacyPolicyApp;
    m_termsUrl = urls.termsAndConditionsApp;
    emit linksChanged();
}

}  // namespace dorvo::shell

#include "dorvo/shell/login/moc_login_controller.cpp"
