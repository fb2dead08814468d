/*
 * Supplies two fixed sets of test data: the method and path templates of an HTTP API, and a run of
 * chat events already framed as a server-sent event stream. Neither function takes input or
 * depends on outside state, so repeated calls give equal results. The routes are handed out as a
 * reference to one shared table, while the events are built anew for each caller, who may change
 * them freely.
 */
#include "dorvo/test/core_api_backend.h"

namespace dorvo::test {

// Transcribed on its own, not shared with the client's route table, so that a slip in either
// shows up as a request the other side does not expect.
const std::vector<CoreApiRoute> &CoreApiBackend::routes()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; the language runs this initialisation once even if threads race for it. Braces mark
    // the variable part of a path. "/resources/search" and "/resources/supported-file-types" also
    // fit the shape of "/resources/{resourceId}" and stand before it: keep that order, since a
    // lookup that takes the first fit would otherwise read "search" as an id.
    static const std::vector<CoreApiRoute> table = {
        {"GET", "/chat/settings"}, {"GET", "/chat/threads"}, {"GET", "/chat/threads/{chatThreadId}"},
        {"GET", "/chat/threads/{chatThreadId}/history"}, {"PUT", "/chat/threads/{chatThreadId}/title"},
        {"DELETE", "/chat/threads/{chatThreadId}"},
        {"GET", "/users/me"}, {"GET", "/users/me/groups"}, {"PUT", "/users/me/name"},
        {"POST", "/users/me/focus-rooms/favorites/{focusRoomId}"},
        {"DELETE", "/users/me/focus-rooms/favorites/{focusRoomId}"}, {"PUT", "/users/{userId}"},
        {"GET", "/spaces/private"}, {"GET", "/spaces"}, {"POST", "/spaces"}, {"PUT", "/spaces/{spaceId}"},
        {"DELETE", "/spaces/{spaceId}"}, {"POST", "/spaces/{spaceId}/transfer-ownership"},
        {"GET", "/companies/me/groups"}, {"GET", "/companies/me/spaces"}, {"GET", "/companies/me/users"},
        {"POST", "/companies/me/users"}, {"DELETE", "/companies/me/users/{userId}"},
        {"PATCH", "/companies/me/users/{userId}"},
        {"POST", "/groups"}, {"PUT", "/groups/{groupId}"}, {"DELETE", "/groups/{groupId}"},
        {"GET", "/http-tools"}, {"POST", "/http-tools"}, {"GET", "/http-tools/{httpToolId}"},
        {"DELETE", "/http-tools/{httpToolId}"}, {"PUT", "/http-tools/{httpToolId}/configuration"},
        {"PUT", "/http-tools/{httpToolId}/details"},
        {"GET", "/resources"}, {"GET", "/resources/search"}, {"GET", "/resources/supported-file-types"},
        {"POST", "/resources/folders"}, {"GET", "/resources/{resourceId}"}, {"PATCH", "/resources/{resourceId}"},
        {"DELETE", "/resources/{resourceId}"}, {"GET", "/resources/{fileId}/download"},
        {"POST", "/resources/{fileId}/retry-indexing"}, {"GET", "/resources/{resourceId}/recording"},
        {"PUT", "/resources/{resourceId}/recording"},
        {"GET", "/focus-rooms"}, {"POST", "/focus-rooms"}, {"POST", "/focus-rooms/optimize-instructions"},
        {"GET", "/focus-rooms/{focusRoomId}"}, {"PATCH", "/focus-rooms/{focusRoomId}"},
        {"DELETE", "/focus-rooms/{focusRoomId}"}, {"PATCH", "/focus-rooms/{focusRoomId}/content"},
        {"POST", "/subscription"}, {"PUT", "/subscription"}, {"GET", "/subscription/billing-information"},
        {"PUT", "/subscription/billing-information"}, {"DELETE", "/subscription/changes"},
        {"GET", "/subscription/next"}, {"GET", "/subscription/payment-method"},
        {"POST", "/subscription/preview-changes"}, {"GET", "/subscription/pricing-information"},
        {"POST", "/subscription/reactivate"}, {"POST", "/subscription/setup-payment-method"},
        {"POST", "/subscription/validate-eu-tax-id"},
    };
    return table;
}

std::vector<std::string> CoreApiBackend::sampleChatEvents()
{
    // Started and finished events are paired by id ("tool-1", "ws-1"), so change both ends
    // together. The key "type" is not first in every object, which means a reader has to parse the
    // JSON instead of looking at its beginning. The second text chunk carries its own leading
    // space: joined without a separator, the two give "Hello world".
    const std::vector<std::string> data = {
        R"({"type":"THREAD_CREATED","content":"thread-1"})",
        R"({"type":"THREAD_TITLE","content":"A title"})",
        R"({"type":"TOOL_CALL_STARTED","toolId":"tool-1","toolCallName":"lookup","toolName":"Lookup"})",
        R"({"type":"TOOL_CALL_FINISHED","toolId":"tool-1","toolCallOutput":{"ok":true},"isToolCallSucceeded":true,"toolCallName":"lookup","toolCallInput":{"q":"x"},"toolName":"Lookup"})",
        R"({"type":"WEB_SEARCH_STARTED","webSearchCallId":"ws-1","webSearchRequest":{"query":"dorvo","type":"SEARCH"}})",
        R"({"isWebSearchSucceeded":true,"type":"WEB_SEARCH_FINISHED","webSearchCallId":"ws-1","webSearchRequest":{"query":"dorvo","type":"SEARCH"},"webSearchResult":{"websites":[{"title":"Example","url":"https://example.com","faviconUrl":"https://example.com/favicon.ico"}]}})",
        R"({"sources":[{"citationIndex":1,"type":"WEBSITE","website":{"title":"Example","url":"https://example.com","faviconUrl":"https://example.com/favicon.ico"}}],"type":"SOURCES"})",
        R"({"type":"TEXT_CHUNK","content":"Hello"})",
        R"({"type":"TEXT_CHUNK","content":" world"})",
        R"({"type":"ERROR","content":"sample error"})",
        R"({"type":"END","content":""})",
    };
    std::vector<std::string> framed;
    // The blank line made by the two newlines ends an event. Each JSON text has to stay on one
    // line, because a raw line break inside it would cut the data field short.
    for (const auto &json : data)
        framed.push_back("data: " + json + "\n\n");
    return framed;
}

}  // namespace dorvo::test
