#pragma once

#include <dorvo/api/model/chat.h>
#include <dorvo/chat/state/chat_settings.h>
#include <dorvo/focus_rooms/http_tool_model.h>
#include <dorvo/state/family.h>

#include <vector>

namespace dorvo::chat {

/// The tools a conversation's settings select, as the server sent them; changes only when that
/// collection does.
extern const state::ProviderFamily<api::OrderedSet<api::HttpToolResponseDto>, ChatKey> selectedToolResponsesProvider;
/// The same tools as the client's models, in the settings' order, each id once. Fails when a
/// response is of neither known variant.
extern const state::ProviderFamily<std::vector<focus_rooms::HttpToolModel>, ChatKey> selectedToolsProvider;
/// Whether the conversation's answers may search the web.
extern const state::ProviderFamily<bool, ChatKey> webSearchEnabledProvider;

/// Turns web search of the conversation on or off; every other setting stays.
void toggleWebSearch(ChatSettingsNotifier &settings);
/// Makes `tools` the conversation's selected tools, in that order.
void setSelectedTools(ChatSettingsNotifier &settings, const std::vector<focus_rooms::HttpToolModel> &tools);

}  // namespace dorvo::chat
