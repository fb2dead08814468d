/*
 * Builds the app's API clients and turns API results into toasts. Both client providers gather
 * their settings and shell services through the same two helpers, which watch what must lead to a
 * new client and merely read what lives for the whole run. A failed request passes the reporter,
 * which records server failures and hands the error on. Results take their message language from
 * the stored setting unless the caller gives one.
 */
#include "dorvo/shell/api_clients.h"

#include <dorvo/shell/api_logger_adapter.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/app_state.h>
#include <dorvo/shell/log_record.h>
#include <dorvo/shell/preferences_cache.h>
#include <dorvo/shell/session/auth_notifier.h>
#include <dorvo/shell/session/critical_error.h>
#include <dorvo/shell/session/current_user_details.h>

namespace dorvo::shell {

namespace {

// Crash reporting's usual range of failed requests: the server's own failures.
constexpr int kFirstReportedStatus = 500;

api::ShellServices shellServicesOf(state::Ref &ref)
{
    api::ShellServices services;
    // Both notifiers live for the whole run; their state is read at each request.
    services.auth = std::make_shared<AuthNotifierSessionAuth>(ref.read(authProvider));
    services.connectionErrors = std::make_shared<ConnectionErrorReporterAdapter>(ref.read(connectionErrorProvider));
    services.logger = std::make_shared<ApiLoggerAdapter>();
    // Watched, unlike the notifiers above: the interceptor is fixed when the client is built, so
    // its coming or going needs a new client.
    services.failedRequestReporter = ref.watch(failedRequestReporterProvider);
    return services;
}

api::ApiClientSettings clientSettingsOf(state::Ref &ref)
{
    api::ApiClientSettings settings;
    // The selector limits the dependency to the URL; changing another setting, such as the
    // language, leaves the client in place.
    settings.apiBaseUrl = ref.watch(appSettingsProvider, [](AppSettings *const &app) { return app->apiBaseUrl(); });
    const state::AsyncValue<QString> userAgent = ref.watch(userAgentProvider);
    if (userAgent.hasError())
        userAgent.requireValue();  // rethrows: a failed user agent fails the client
    // While the text is loading the field stays unset; the watch above builds the settings again
    // once it arrives.
    if (!userAgent.isLoading())
        settings.userAgent = userAgent.valueOrNull();
    return settings;
}

}  // namespace

QCoro::Task<http::ErrorStep> FailedRequestReporter::onError(http::HttpErrorPtr error)
{
    const std::optional<http::Response> &response = error->response();
    const std::optional<int> status = response ? response->statusCode : std::nullopt;
    // A 503 is reported, a 404 is not, and neither is an error without a response, such as a lost
    // connection. Whether the reporter runs is asked for each error, because it may have changed
    // since the interceptor was made.
    if (m_reporter && m_reporter->isRunning() && status && *status >= kFirstReportedStatus) {
        CrashEvent event;
        event.message = QStringLiteral("HTTP Client Error with status code: %1").arg(*status);
        event.level = CrashLevel::Error;
        event.logger = QString::fromLatin1(kCrashLoggerName);
        event.timestamp = QDateTime::currentDateTimeUtc();
        // Has to be taken before the error is moved away below.
        event.response = FailedRequest::from(*error);
        m_reporter->captureEvent(event);
    }
    // The error goes on to the next interceptor whether or not it was reported.
    co_return http::ErrorStep::next(std::move(error));
}

api::MessageContext currentMessageContext()
{
    if (!hasPreferencesCache())
        return api::MessageContext::German();
    const AppSettings settings(preferencesCache());
    // The match is exact: "en" gives English, while any other name, "en_US" included, gives
    // German.
    return settings.localeName() == QLatin1String("en") ? api::MessageContext::English()
                                                         : api::MessageContext::German();
}

const state::Provider<std::shared_ptr<http::Interceptor>> failedRequestReporterProvider(
    QStringLiteral("failedRequestReporterProvider"), [](state::Ref ref) -> std::shared_ptr<http::Interceptor> {
        std::shared_ptr<CrashReporter> reporter = ref.watch(crashReporterProvider);
        if (!reporter || !reporter->isRunning())
            return nullptr;
        return std::make_shared<FailedRequestReporter>(std::move(reporter));
    });

const state::Provider<std::shared_ptr<api::ApiClient>> apiClientProvider(
    QStringLiteral("apiClientProvider"), [](state::Ref ref) {
        // The id is not used: another user (or none) means a new client; a token refresh does not.
        ref.watch(currentUserIdProvider);
        // Settings come first, so a failed user agent throws before the service adapters are made.
        const api::ApiClientSettings settings = clientSettingsOf(ref);
        return api::createApiClient(settings, shellServicesOf(ref));
    });

const state::ProviderFamily<std::shared_ptr<api::ApiClient>, QString> tokenApiClientProvider(
    QStringLiteral("tokenApiClientProvider"), [](state::Ref ref, const QString &accessToken) {
        const api::ApiClientSettings settings = clientSettingsOf(ref);
        return api::createTokenApiClient(settings, shellServicesOf(ref), accessToken);
    });

}  // namespace dorvo::shell

namespace dorvo::api {

namespace {

ui_kit::UiResult::Type uiResultTypeOf(UiResponseType type)
{
    // There is no default case, so a compiler can warn when a new type is added; cancel and any
    // unlisted value end in the return below.
    switch (type) {
    case UiResponseType::success:
        return ui_kit::UiResult::Type::success;
    case UiResponseType::error:
        return ui_kit::UiResult::Type::error;
    case UiResponseType::cancel:
        break;
    }
    return ui_kit::UiResult::Type::cancel;
}

}  // namespace

ui_kit::UiResult toUiResult(const UiResponseModel &model, const MessageContext &context)
{
    ui_kit::UiResult result;
    result.type = uiResultTypeOf(model.type());
    result.message = model.localizedMessage(context);
    result.persist = model.persist();
    if (const std::shared_ptr<const UiResponseAction> &action = model.action()) {
        // The lambda holds its own shared pointer to the action, so a press still works after the
        // model is gone.
        result.action = ui_kit::ToastAction{action->label, [action] {
                                                if (action->onPressed) {
                                                    // Runs on; the toast does not wait for it.
                                                    [[maybe_unused]] auto running = action->onPressed();
                                                }
                                            }};
    }
    return result;
}

ui_kit::UiResult toUiResult(const UiResponseModel &model)
{
    // The language is looked up at each call, so a later switch affects new results but not
    // messages already made.
    return toUiResult(model, shell::currentMessageContext());
}

}  // namespace dorvo::api
