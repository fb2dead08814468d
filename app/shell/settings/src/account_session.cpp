/*
 * Gives views the current user, the lockout that follows from user and route, and the account
 * actions. Subscriptions to the user details and the app settings feed setUser and setAuthIssuer;
 * setUser and setRoutePath both end in updateLockout, so the lockout is derived and has no setter.
 * Renaming, signing out and mailing run as coroutines that yield a UiResult, which qmlOperation
 * wraps for QML. The mail actions carry a MailContext with the container, the texts and a check
 * that the view still exists.
 */
#include "dorvo/shell/settings/account_session.h"

#include "dorvo/shell/settings/company_users.h"
#include "dorvo/shell/settings/support_mails.h"

#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/app_texts.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/session/auth_notifier.h>
#include <dorvo/shell/session/current_user_details.h>
#include <dorvo/shell/texts.h>
#include <dorvo/shell/desktop/desktop_actions.h>
#include <dorvo/state/qml_operation.h>
#include <dorvo/ui_kit/result_handler.h>

#include <QQmlEngine>


namespace dorvo::shell {

namespace {

using ui_kit::UiResult;

// The names are taken by value because a coroutine can outlive its caller's arguments, and the
// container through a QPointer, which reads null once the container is destroyed. Without a
// container the result is abandoned and no request is made.
QCoro::Task<UiResult> renameUser(QPointer<state::Container> container, QString firstName, QString lastName)
{
    if (!container)
        co_return UiResult::abandoned();
    const api::UiResponseModel result =
        co_await container->read(currentUserDetailsProvider)->updateMyName(std::move(firstName), std::move(lastName));
    co_return api::toUiResult(result);
}

QCoro::Task<UiResult> signOut(QPointer<state::Container> container)
{
    if (!container)
        co_return UiResult::abandoned();
    const api::UiResponseModel result = co_await container->read(authProvider)->logout();
    co_return api::toUiResult(result);
}

// Gives an action without a result a UiResult: finishing counts as success, and an exception
// passes on to whoever awaits. Success therefore says only that the action ended, not that a mail
// was sent.
QCoro::Task<UiResult> asResult(QCoro::Task<void> action)
{
    co_await std::move(action);
    co_return UiResult::success();
}

// Needs texts that are not null. With a null context, isMounted is false from the start, as an
// empty QPointer reads null.
MailContext mailContext(state::Container *container, AppTexts *texts, QObject *context)
{
    MailContext mail;
    mail.container = container;
    // The texts of the view's language, kept for as long as the mail action runs.
    mail.texts = lookupAppLocalizations(texts->localeName());
    mail.isMounted = [watched = QPointer<QObject>(context)] { return !watched.isNull(); };
    return mail;
}

}  // namespace

AccountSession::AccountSession(QObject *parent) : QObject(parent) {}

AccountSession::~AccountSession() = default;

void AccountSession::setContainer(state::Container *container)
{
    if (!m_container.set(container))
        return;
    emit containerChanged();
    m_container.reattach();
}

void AccountSession::componentComplete()
{
    m_container.complete(this);
}

void AccountSession::connectToContainer()
{
    m_userSubscription = {};
    m_settingsSubscription = {};
    if (!m_container) {
        // Having no user also lifts a lockout, since setUser goes on to updateLockout and
        // decideLockout never locks out an unknown user.
        setUser(std::nullopt);
        return;
    }
    m_userSubscription = m_container->listen(
        currentUserDetailsProvider,
        [this](CurrentUserDetailsNotifier *const &notifier) { setUser(notifier->state()); }, true);
    m_settingsSubscription = m_container->listen(
        appSettingsProvider, [this](AppSettings *const &settings) { setAuthIssuer(settings->authIssuer()); }, true);
}

void AccountSession::setUser(std::optional<api::UserDetailsDto> user)
{
    if (m_user == user)
        return;
    // Must be stored before updateLockout, which reads it. Handlers of userChanged run in between
    // and still see the previous lockout.
    m_user = std::move(user);
    emit userChanged();
    updateLockout();
}

void AccountSession::setAuthIssuer(const QString &issuer)
{
    if (m_authIssuer == issuer)
        return;
    m_authIssuer = issuer;
    emit authIssuerChanged();
}

void AccountSession::setRoutePath(const QString &path)
{
    if (m_routePath == path)
        return;
    m_routePath = path;
    emit routePathChanged();
    updateLockout();
}

// Called only when the user's details or the path changed.
void AccountSession::updateLockout()
{
    // An inactive user who goes from /settings/people to /settings/subscription changes from
    // userInactive to none. Going from /settings/people to /settings/usage gives userInactive both
    // times, so no signal is sent.
    const LockoutType next = decideLockout(m_user, m_routePath);
    if (next == m_lockout)
        return;
    m_lockout = next;
    emit lockoutChanged();
}

QString AccountSession::firstName() const
{
    return m_user ? QString::fromStdString(m_user->firstName()) : QString();
}

QString AccountSession::lastName() const
{
    return m_user ? QString::fromStdString(m_user->lastName()) : QString();
}

QString AccountSession::email() const
{
    return m_user ? QString::fromStdString(m_user->email()) : QString();
}

QString AccountSession::displayName() const
{
    return m_user ? displayNameOf(m_user->firstName(), m_user->lastName()) : QString();
}

bool AccountSession::isActive() const
{
    return m_user && m_user->isActive();
}

QString AccountSession::passwordChangeUrl() const
{
    // The qualifier is needed: inside the class, the bare name would find this method, which takes
    // no arguments.
    return shell::passwordChangeUrl(m_authIssuer, email());
}

bool AccountSession::openPasswordChange(AppTexts *texts, QObject *context)
{
    // The callback keeps a QPointer instead of the raw pointer, so it can tell when the view has
    // gone.
    QPointer<QObject> watched(context);
    return openUrlExternally(passwordChangeUrl(), texts->couldNotOpenUrl(), [watched] { return !watched.isNull(); });
}

QCoro::QmlTask AccountSession::updateMyName(const QString &firstName, const QString &lastName)
{
    return state::qmlOperation<UiResult>(this, renameUser(m_container.get(), firstName, lastName));
}

QCoro::QmlTask AccountSession::logout()
{
    return state::qmlOperation<UiResult>(this, signOut(m_container.get()));
}

QCoro::QmlTask AccountSession::requestReactivationMail(AppTexts *texts, QObject *context)
{
    return state::qmlOperation<UiResult>(this,
                                         asResult(shell::requestReactivationMail(mailContext(m_container.get(), texts, context))));
}

QCoro::QmlTask AccountSession::supportRequestMail(AppTexts *texts, QObject *context)
{
    return state::qmlOperation<UiResult>(this, asResult(shell::supportRequestMail(mailContext(m_container.get(), texts, context))));
}

// Serves both lockoutContent and runLockoutAction, so the labels shown and the action run come
// from the same choice. There is no content without texts, or when the current lockout has none.
std::optional<LockoutContent> AccountSession::contentFor(AppTexts *texts, QObject *context) const
{
    if (!texts)
        return std::nullopt;
    const MailContext mail = mailContext(m_container.get(), texts, context);
    // The lambda owns a copy of the mail context, because the action may be called after this
    // function has returned.
    return lockoutContentFor(m_lockout, texts->localizations(), [mail] { return shell::requestReactivationMail(mail); });
}

QVariantMap AccountSession::lockoutContent(AppTexts *texts) const
{
    // Only labels and icons are read here and the action is never run, so no view has to be
    // watched.
    const auto content = contentFor(texts, nullptr);
    if (!content)
        return {};
    const auto actionMap = [](const LockoutAction &action) {
        // An action without an icon is passed to QML as 0.
        return QVariantMap{{QStringLiteral("label"), action.label}, {QStringLiteral("icon"), action.icon.value_or(0)}};
    };
    QVariantMap map{{QStringLiteral("title"), content->title},
                    {QStringLiteral("message"), content->message},
                    {QStringLiteral("primary"), actionMap(content->primary)}};
    // The key is left out when there is no second action, so a view can test for its presence.
    if (content->secondary)
        map.insert(QStringLiteral("secondary"), actionMap(*content->secondary));
    return map;
}

QCoro::QmlTask AccountSession::runLockoutAction(const QString &which, AppTexts *texts, QObject *context)
{
    const auto content = contentFor(texts, context);
    // With nothing to run, the caller still gets a task to await; it does no work and ends in
    // success.
    if (!content)
        return state::qmlOperation<UiResult>(this, asResult([]() -> QCoro::Task<void> { co_return; }()));
    // Any name other than "secondary" selects the primary action, and so does "secondary" when the
    // content has no second action. The content from lockoutContentFor has only a primary one, so
    // for now each name leads there.
    const LockoutAction &action =
        which == QLatin1String("secondary") && content->secondary ? *content->secondary : content->primary;
    return state::qmlOperation<UiResult>(this, asResult(action.action()));
}

}  // namespace dorvo::shell

#include "dorvo/shell/settings/moc_account_session.cpp"
