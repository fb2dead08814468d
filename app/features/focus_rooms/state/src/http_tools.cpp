/*
 * Fetches the HTTP tools, turns each answer into a model and returns them sorted by name.
 */
#include "dorvo/focus_rooms/http_tools.h"

#include <dorvo/api/client/endpoints/http_tools.h>
#include <dorvo/shell/api_clients.h>

#include <QString>

#include <algorithm>

namespace dorvo::focus_rooms {

QCoro::Task<std::vector<HttpToolModel>> HttpToolsNotifier::load(state::Ref ref)
{
    const std::shared_ptr<api::ApiClient> client = ref.watch(shell::apiClientProvider);
    const auto response = co_await api::createHttpToolsApi(*client).listHttpTools(m_scope);
    std::vector<HttpToolModel> tools;
    for (const auto &tool : response.data.value_or(std::vector<api::HttpToolResponseDto>{}))
        tools.push_back(HttpToolModel::fromResponse(tool));
    // Names that differ only in case, such as Mail and mail, compare equal, and the stable sort
    // keeps them in the server's order. The comparison goes by character code, not by locale, so é
    // comes after z.
    std::stable_sort(tools.begin(), tools.end(), [](const HttpToolModel &a, const HttpToolModel &b) {
        return QString::fromStdString(a.name()).toLower() < QString::fromStdString(b.name()).toLower();
    });
    co_return tools;
}

const state::NotifierProvider<HttpToolsNotifier> httpToolsProvider(QStringLiteral("httpToolsProvider"));

}  // namespace dorvo::focus_rooms
