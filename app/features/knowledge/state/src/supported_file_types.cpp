/*
 * Loads the accepted file types through the session's API client and keeps the result as
 * asynchronous state. Sign-in state and client are both watched before the request is awaited, so
 * a change of either runs the load again.
 */
#include "dorvo/knowledge/supported_file_types.h"

#include <dorvo/api/client/api_exception.h>
#include <dorvo/api/client/endpoints/resources.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/session/auth_notifier.h>

#include <stdexcept>

namespace dorvo::knowledge {

QCoro::Task<std::vector<api::SupportedFileTypeDto>> SupportedFileTypesNotifier::load(state::Ref ref)
{
    using shell::appLogger;
    if (!ref.watch(shell::isLoggedInProvider)) {
        appLogger().warning(QStringLiteral("User is not logged in while fetching supported file types. Returning empty list."));
        // Being signed out is an ordinary empty result, not an error, and no client is asked for.
        co_return std::vector<api::SupportedFileTypeDto>{};
    }
    try {
        // Stands inside the try, so a standard exception from building the client is logged like a
        // failed request.
        const std::shared_ptr<api::ApiClient> client = ref.watch(shell::apiClientProvider);
        const auto response = co_await api::createResourcesApi(*client).listSupportedFileTypes(m_scope);
        if (!response.data) {
            appLogger().warning(QStringLiteral("No data returned for supported file types"));
            co_return std::vector<api::SupportedFileTypeDto>{};
        }
        co_return *response.data;
    } catch (const api::ApiException &error) {
        appLogger().error(QStringLiteral("API error while fetching supported file types"), shell::LogError(error));
        // Rethrown unchanged, so readers can still tell an API error from the general one below.
        throw;
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Failed to fetch supported file types"), shell::LogError(error),
                          shell::StackTrace{QStringLiteral("dorvo::knowledge::SupportedFileTypesNotifier::load")});
    }
    // Reached only from the handler just above; the other paths have returned or thrown.
    throw std::runtime_error("Failed to fetch supported file types");
}

const state::NotifierProvider<SupportedFileTypesNotifier> supportedFileTypesProvider(
    QStringLiteral("supportedFileTypesProvider"), [](state::Ref) { return std::make_unique<SupportedFileTypesNotifier>(); },
    state::Lifetime::KeepAlive);

}  // namespace dorvo::knowledge
