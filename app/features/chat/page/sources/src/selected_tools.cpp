/*
 * Derives the selected tools and the web search flag from a conversation's settings and writes
 * changes back. Reading runs from the settings through the raw responses to the client models, so
 * each provider watches just the part it needs. Writing takes the present settings, rebuilds them
 * with one field replaced and hands the whole object to the notifier.
 */
#include "dorvo/chat/sources/selected_tools.h"

#include <dorvo/api/model/focus_rooms_tools.h>

#include <algorithm>

namespace dorvo::chat {

namespace {

api::OrderedSet<api::HttpToolResponseDto> buildSelectedToolResponses(state::Ref ref, const ChatKey &key)
{
    // The selector narrows the watch to the tool collection, so a change of another setting, such
    // as web search, does not cause the models to be built again.
    return ref.watch(chatSettingsProvider(key),
                     [](ChatSettingsNotifier *const &settings) { return settings->settings().selectedHttpTools(); });
}

std::vector<focus_rooms::HttpToolModel> buildSelectedTools(state::Ref ref, const ChatKey &key)
{
    std::vector<focus_rooms::HttpToolModel> tools;
    for (const auto &response : ref.watch(selectedToolResponsesProvider(key))) {
        focus_rooms::HttpToolModel tool = focus_rooms::HttpToolModel::fromResponse(response);
        // Compares with the tools taken so far, so the first of several equal ids stays and keeps
        // its place: a, b, a becomes a, b.
        const bool known = std::any_of(tools.begin(), tools.end(),
                                       [&tool](const focus_rooms::HttpToolModel &other) { return other.id() == tool.id(); });
        if (!known)
            tools.push_back(std::move(tool));
    }
    return tools;
}

bool buildWebSearchEnabled(state::Ref ref, const ChatKey &key)
{
    return ref.watch(chatSettingsProvider(key),
                     [](ChatSettingsNotifier *const &settings) { return settings->settings().isWebSearchEnabled(); });
}

}  // namespace

const state::ProviderFamily<api::OrderedSet<api::HttpToolResponseDto>, ChatKey> selectedToolResponsesProvider(
    QStringLiteral("selectedToolResponsesProvider"), &buildSelectedToolResponses);
const state::ProviderFamily<std::vector<focus_rooms::HttpToolModel>, ChatKey> selectedToolsProvider(
    QStringLiteral("selectedToolsProvider"), &buildSelectedTools);
const state::ProviderFamily<bool, ChatKey> webSearchEnabledProvider(QStringLiteral("webSearchEnabledProvider"),
                                                                    &buildWebSearchEnabled);

void toggleWebSearch(ChatSettingsNotifier &settings)
{
    // The copy supplies both the base of the rebuild and the old flag that is negated, so the two
    // come from the same state.
    const api::ChatSettingsDto current = settings.settings();
    settings.setSettings(current.rebuild(
        [&current](api::ChatSettingsDtoBuilder &b) { b.setIsWebSearchEnabled(!current.isWebSearchEnabled()); }));
}

void setSelectedTools(ChatSettingsNotifier &settings, const std::vector<focus_rooms::HttpToolModel> &tools)
{
    api::OrderedSet<api::HttpToolResponseDto> responses;
    for (const auto &tool : tools)
        responses.insert(tool.response());
    settings.setSettings(settings.settings().rebuild(
        [&responses](api::ChatSettingsDtoBuilder &b) { b.setSelectedHttpTools(responses); }));
}

}  // namespace dorvo::chat
