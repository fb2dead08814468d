#pragma once

#include <dorvo/api/client/api_client.h>
#include <dorvo/api/client/connection_error_state.h>
#include <dorvo/api/client/response_model.h>
#include <dorvo/api/client/shell_services.h>
#include <dorvo/http/interceptor.h>
#include <dorvo/shell/crash_reporting.h>
#include <dorvo/shell/current_user.h>
#include <dorvo/state/family.h>
#include <dorvo/state/providers.h>
#include <dorvo/ui_kit/result_handler.h>

#include <QPointer>

#include <memory>
#include <optional>

namespace dorvo::shell {

/// The API client's view of the stand-in session: a token is valid while one is set, and
/// signing out clears the user. The session issue replaces it with the real auth notifier.
class SignedInSessionAuth final : public api::SessionAuth {
public:
    explicit SignedInSessionAuth(SignedInUserNotifier *session) : m_session(session) {}

    QCoro::Task<bool> ensureValidToken() override;
    std::optional<QString> currentAccessToken() const override;
    void startLogout() override;

private:
    QPointer<SignedInUserNotifier> m_session;
};

/// Keeps the first connection failure that the API clients report until it is cleared.
class ConnectionErrorStore final : public api::ConnectionErrorReporter {
public:
    void report(const api::ConnectionErrorState &state) override;
    /// The kept failure, none when there is none.
    const std::optional<api::ConnectionErrorState> &current() const { return m_state; }
    /// Forgets the kept failure.
    void clear() { m_state.reset(); }

private:
    std::optional<api::ConnectionErrorState> m_state;
};

/// Reports a request that a server answered with a status of 500 or more to crash reporting, by
/// method, path, status and response headers (FailedRequest's safe form: no body, no query, no
/// credentials). It stands first in the chain, so it sees the error before it is mapped.
class FailedRequestReporter final : public http::Interceptor {
public:
    explicit FailedRequestReporter(std::shared_ptr<CrashReporter> reporter) : m_reporter(std::move(reporter)) {}
    QCoro::Task<http::ErrorStep> onError(http::HttpErrorPtr error) override;

private:
    std::shared_ptr<CrashReporter> m_reporter;
};

/// The session's auth as the API client reads it (the stand-in session until the session issue).
extern const state::Provider<std::shared_ptr<api::SessionAuth>> sessionAuthProvider;
/// The app-wide store of the first connection failure.
extern const state::Provider<std::shared_ptr<ConnectionErrorStore>> connectionErrorStoreProvider;
/// The failed-request interceptor while crash reporting runs; null otherwise.
extern const state::Provider<std::shared_ptr<http::Interceptor>> failedRequestReporterProvider;
/// The session's API client; built again when the signed-in user's id, the user agent or the API
/// base URL changes (not on a token refresh: the token is read for each request). Reading it
/// before the user agent is known fails with UserAgentNotReady.
extern const state::Provider<std::shared_ptr<api::ApiClient>> apiClientProvider;
/// A client per access token that sends that token on every request, without the session's auth.
extern const state::ProviderFamily<std::shared_ptr<api::ApiClient>, QString> tokenApiClientProvider;

/// The language the views show now (the stored language setting; German before it can be read).
api::MessageContext currentMessageContext();

}  // namespace dorvo::shell

namespace dorvo::api {

/// The kit's form of a result, its message in the language of `context`.
ui_kit::UiResult toUiResult(const UiResponseModel &model, const MessageContext &context);
/// The kit's form of a result, its message in the language the views show now.
ui_kit::UiResult toUiResult(const UiResponseModel &model);

}  // namespace dorvo::api
