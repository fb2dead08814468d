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

#include <memory>
#include <optional>

namespace dorvo::shell {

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

/// The failed-request interceptor while crash reporting runs; null otherwise.
extern const state::Provider<std::shared_ptr<http::Interceptor>> failedRequestReporterProvider;
/// The session's API client: it waits for the session's valid token before each request, reports
/// connection failures as critical errors and signs out on a 401. Built again when the signed-in
/// user's id, the user agent or the API base URL changes (not on a token refresh: the token is
/// read for each request). Reading it before the user agent is known fails with UserAgentNotReady.
extern const state::Provider<std::shared_ptr<api::ApiClient>> apiClientProvider;
/// A client per access token that sends that token on every request, without waiting for the
/// session's token (the session's own calls right after sign-in and refresh).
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
