/*
 * Keeps the run's one critical error and turns it into text in the user's language. Errors come in
 * by two paths: ConnectionErrorReporterAdapter passes on connection errors, and
 * PersonalSpaceNotifier::load reports its own failure after asking for the private space. Both end
 * in ConnectionErrorNotifier, which holds the first error until clear() is called. A CriticalError
 * is one of three kinds in a variant, and its name, message and equality all depend on which kind
 * it holds.
 */
#include "dorvo/shell/session/critical_error.h"

#include "session_texts.h"

#include <dorvo/api/client/api_exception.h>
#include <dorvo/api/client/endpoints/spaces.h>
#include <dorvo/api/model/company.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_logger.h>

namespace dorvo::shell {

using session_detail::stackTraceOf;
using session_detail::textsOf;

QString PersonalSpaceError::message(const AppLocalizations &texts)
{
    return texts.criticalErrorPersonalSpace();
}

QString UnknownCriticalError::message(const AppLocalizations &texts)
{
    return texts.criticalErrorUnknown();
}

QString CriticalError::typeName() const
{
    // The numbers are the positions of the kinds in the variant, so reordering its alternatives
    // means changing these cases too.
    switch (m_kind.index()) {
    case 0:
        return QStringLiteral("ConnectionErrorState");
    case 1:
        return QStringLiteral("PersonalSpaceError");
    default:
        return QStringLiteral("UnknownCriticalError");
    }
}

QString CriticalError::message(const AppLocalizations &texts) const
{
    // A connection error builds its own message from a MessageContext instead of the text tables,
    // so the table's locale is mapped to one: "en" gives English, every other locale, such as
    // "de", gives German.
    if (const auto *connection = std::get_if<api::ConnectionErrorState>(&m_kind))
        return connection->message(texts.localeName() == QLatin1String("en") ? api::MessageContext::English()
                                                                             : api::MessageContext::German());
    if (is<PersonalSpaceError>())
        return PersonalSpaceError::message(texts);
    return UnknownCriticalError::message(texts);
}

QString CriticalError::message(const api::MessageContext &context) const
{
    return message(textsOf(context));
}

bool CriticalError::operator==(const CriticalError &other) const
{
    // Once the indices match, the std::get calls below cannot throw, because `other` holds the
    // same kind.
    if (m_kind.index() != other.m_kind.index())
        return false;
    // Two connection errors are equal when their stack traces are; nothing else in them is
    // compared.
    if (const auto *connection = std::get_if<api::ConnectionErrorState>(&m_kind))
        return connection->stackTrace() == std::get<api::ConnectionErrorState>(other.m_kind).stackTrace();
    if (const auto *space = std::get_if<PersonalSpaceError>(&m_kind))
        return *space == std::get<PersonalSpaceError>(other.m_kind);
    return true;
}

void ConnectionErrorNotifier::report(CriticalError error)
{
    // The first error wins: if a connection error is stored and a failed space load follows, the
    // connection error stays. A later error is taken only after clear().
    if (!state())
        setState(std::move(error));
}

void ConnectionErrorNotifier::clear()
{
    setState(std::nullopt);
}

QString ConnectionErrorNotifier::messageFor(const QString &localeName) const
{
    const api::MessageContext context =
        localeName == QLatin1String("en") ? api::MessageContext::English() : api::MessageContext::German();
    // Without a stored error the result is the text for an unknown error, not an empty string.
    return state() ? state()->message(context) : UnknownCriticalError::message(textsOf(context));
}

const state::NotifierProvider<ConnectionErrorNotifier> connectionErrorProvider(
    QStringLiteral("connectionErrorProvider"), [](state::Ref) { return std::make_unique<ConnectionErrorNotifier>(); },
    state::Lifetime::KeepAlive);

void ConnectionErrorReporterAdapter::report(const api::ConnectionErrorState &state)
{
    if (m_notifier)
        m_notifier->report(CriticalError(state));
}

QCoro::Task<void> PersonalSpaceNotifier::load(QString accessToken)
{
    // Taken before the request is awaited, so the code after it can tell whether this notifier
    // still exists before touching its state.
    const state::AliveToken alive = aliveToken();
    // The error goes to the whole run's store, reached while this notifier still belongs to it.
    QPointer<ConnectionErrorNotifier> errors = ref().read(connectionErrorProvider);
    std::optional<CriticalError> failure;
    try {
        const std::shared_ptr<api::ApiClient> client = ref().read(tokenApiClientProvider(accessToken));
        // The local `client` pointer keeps the API client alive while the coroutine is suspended
        // on the request.
        const api::ApiResponse<api::SpaceDto> response = co_await api::createSpacesApi(*client).getPrivateSpace(m_scope);
        // An answer that arrives too late is dropped without a report. An exception skips this
        // check, so a failed request is still reported when the notifier is gone.
        if (!alive)
            co_return;
        if (response.data) {
            setState(*response.data);
            appLogger().info(QStringLiteral("Private space loaded successfully: ") +
                             QString::fromStdString(response.data->id()));
        } else {
            appLogger().error(QStringLiteral("No private space data returned"));
            // An answer without data counts as a failure too, but carries no trace text, unlike
            // the two exception paths.
            failure = CriticalError(PersonalSpaceError{});
        }
    } catch (const api::ApiException &error) {
        const StackTrace trace = stackTraceOf("PersonalSpaceNotifier::load");
        appLogger().error(QStringLiteral("API error when fetching private space"), LogError(error), trace);
        failure = CriticalError(PersonalSpaceError{trace.text});
    } catch (...) {
        const StackTrace trace = stackTraceOf("PersonalSpaceNotifier::load");
        appLogger().error(QStringLiteral("Failed to fetch private space"), LogError(std::current_exception()), trace);
        failure = CriticalError(PersonalSpaceError{trace.text});
    }
    // The three failure paths meet here. `errors` is tested because the store may have been
    // destroyed during the request.
    if (failure && errors)
        errors->report(std::move(*failure));
}

const state::NotifierProvider<PersonalSpaceNotifier> personalSpaceProvider(
    QStringLiteral("personalSpaceProvider"), [](state::Ref) { return std::make_unique<PersonalSpaceNotifier>(); },
    state::Lifetime::KeepAlive);

}  // namespace dorvo::shell

#include "dorvo/shell/session/moc_critical_error.cpp"
