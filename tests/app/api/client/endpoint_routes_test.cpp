/*
 * Runs the endpoint methods of the API client from a table and checks the HTTP request each call
 * sends and the answer it reads back. A row pairs a function that makes the call with the expected
 * method, target, body and result class. The single test walks the rows in order against one local
 * backend, one fake shell and one client: it clears the backend, sets a golden answer, runs the
 * call and compares the recorded request with the row. The routes seen are collected in a set,
 * whose size is compared at the end with the backend's own route list.
 */
#include "dorvo/api.h"
#include "dorvo/api/client/api_client.h"
#include "dorvo/api/client/endpoints.h"
#include "dorvo/test/core_api_backend.h"
#include "dorvo/api/client/api_exception.h"
#include "dorvo/test/run_task.h"
#include "fakes.h"
#include "golden_values.h"

#include <gtest/gtest.h>

#include <set>

using namespace dorvo::api;
namespace http = dorvo::http;
using dorvo::test::CannedResponse;
using dorvo::test::CoreApiBackend;
using dorvo::test::runTask;

namespace {

// Reduces a typed call to one bool, so that rows with different result types can share a single
// function pointer type. Overload resolution picks this version for a task of ApiResponse<R> and
// the other one for a task of the bare http::Response. The task is taken by value so that the
// coroutine frame owns it while suspended.
template <typename R>
QCoro::Task<bool> hasData(http::ScopedTask<ApiResponse<R>> task)
{
    // An exception thrown by the call leaves through this co_await and surfaces in runTask, so a
    // failed request fails the test instead of counting as missing data.
    const ApiResponse<R> response = co_await std::move(task);
    co_return response.data.has_value();
}

// Serves methods whose task yields the bare response. It returns false whatever the body holds, so
// a row that ends up here needs an empty result.
QCoro::Task<bool> hasData(http::ScopedTask<http::Response> task)
{
    // The response is dropped, but it still has to be awaited: the request must be finished before
    // the test looks at what the backend recorded.
    co_await std::move(task);
    co_return false;
}

using Call = QCoro::Task<bool> (*)(const ApiClient &, const test::GoldenValues &);

/// One endpoint method: how to call it, what must arrive, and what it answers with.
struct Row {
    // Shown by SCOPED_TRACE when a check fails. A suffix such as "+token" tells apart rows that
    // call the same method with different arguments.
    const char *name;
    // A plain function pointer cannot carry captures, so the client and the golden values are
    // passed in on each call.
    Call call;
    const char *method;
    const char *target;     ///< path and query exactly as sent
    // A class name is looked up in the golden values to get the expected JSON, so it has to match
    // the class given to g.value in the same row.
    const char *body;       ///< "" none, "text:<t>" bare text, else the body class
    // Decides both the answer the backend serves and the expected outcome: with "" the backend
    // sends an object that is to be ignored, and hasData has to return false.
    const char *result;     ///< "" none, a class, or "list<Class>"
};

const std::string kId = "r/1";  // every path value must arrive as one encoded segment: r%2F1
// The quotes reveal how the title is sent: as bare text it stays Say "hi", while a JSON string
// would gain outer quotes and backslashes.
const std::string kTitle = "Say \"hi\"";

// The unary plus turns the captureless lambda into a function pointer of type Call. The macro
// takes one argument, so commas in expr have to sit inside parentheses, as they do in a method's
// argument list. The API object created in expr is a temporary that is destroyed when the return
// statement ends, possibly before the answer arrives, so the task must not depend on it. The cast
// to void avoids an unused-parameter warning in rows without a request body.
#define CALL(expr) +[](const ApiClient &c, const test::GoldenValues &g) -> QCoro::Task<bool> { (void)g; return hasData(expr); }

// Path and query values are escaped differently: the slash in kId becomes %2F, while in a query a
// space becomes + and a plus becomes %2B, so the token "p 2+3" is expected as p+2%2B3. An optional
// filter that is left out is absent, but an empty string that is passed is kept, as nameContains=
// shows in listResources+all. A list repeats its key: typeIn=FOLDER&typeIn=FILE. Parameter order
// matters too, since the target is compared as one string.
const Row kRows[] = {
    {"getChatSettings", CALL(ChatApi::create(c).getChatSettings(test::scope())), "GET", "/chat/settings", "", "ChatSettingsDto"},
    {"listChatThreads", CALL(ChatApi::create(c).listChatThreads(test::scope())), "GET", "/chat/threads?sort=-updatedAt&pageSize=20", "", "PagedChatThreadDto"},
    {"listChatThreads+token", CALL(ChatApi::create(c).listChatThreads(test::scope(), "p 2+3")), "GET", "/chat/threads?sort=-updatedAt&pageSize=20&pageToken=p+2%2B3", "", "PagedChatThreadDto"},
    {"getChatThread", CALL(ChatApi::create(c).getChatThread(test::scope(), kId)), "GET", "/chat/threads/r%2F1", "", "ChatThreadDto"},
    {"getChatThreadHistory", CALL(ChatApi::create(c).getChatThreadHistory(test::scope(), kId)), "GET", "/chat/threads/r%2F1/history", "", "list<ChatMessageDto>"},
    {"updateChatThreadTitle", CALL(ChatApi::create(c).updateChatThreadTitle(test::scope(), kId, kTitle)), "PUT", "/chat/threads/r%2F1/title", "text:Say \"hi\"", "ChatThreadDto"},
    {"deleteChatThread", CALL(ChatApi::create(c).deleteChatThread(test::scope(), kId)), "DELETE", "/chat/threads/r%2F1", "", ""},
    {"getMe", CALL(createUsersApi(c).getMe(test::scope())), "GET", "/users/me", "", "UserDetailsDto"},
    {"listMyGroups", CALL(createUsersApi(c).listMyGroups(test::scope())), "GET", "/users/me/groups", "", "list<GroupDto>"},
    {"updateMyName", CALL(createUsersApi(c).updateMyName(test::scope(), g.value<UpdateUserNameDto>())), "PUT", "/users/me/name", "UpdateUserNameDto", "UserDetailsDto"},
    {"addFocusRoomFavorite", CALL(createUsersApi(c).addFocusRoomFavorite(test::scope(), kId)), "POST", "/users/me/focus-rooms/favorites/r%2F1", "", ""},
    {"removeFocusRoomFavorite", CALL(createUsersApi(c).removeFocusRoomFavorite(test::scope(), kId)), "DELETE", "/users/me/focus-rooms/favorites/r%2F1", "", ""},
    {"updateUser", CALL(createUsersApi(c).updateUser(test::scope(), kId, g.value<UpdateUserDto>())), "PUT", "/users/r%2F1", "UpdateUserDto", "UserDetailsDto"},
    {"getPrivateSpace", CALL(createSpacesApi(c).getPrivateSpace(test::scope())), "GET", "/spaces/private", "", "SpaceDto"},
    {"listSpaces", CALL(createSpacesApi(c).listSpaces(test::scope())), "GET", "/spaces", "", "list<SpaceDto>"},
    {"createSpace", CALL(createSpacesApi(c).createSpace(test::scope(), g.value<CreateUpdateSpaceDto>())), "POST", "/spaces", "CreateUpdateSpaceDto", "SpaceDto"},
    {"updateSpace", CALL(createSpacesApi(c).updateSpace(test::scope(), kId, g.value<CreateUpdateSpaceDto>())), "PUT", "/spaces/r%2F1", "CreateUpdateSpaceDto", "SpaceDto"},
    {"deleteSpace", CALL(createSpacesApi(c).deleteSpace(test::scope(), kId)), "DELETE", "/spaces/r%2F1", "", ""},
    {"transferSpaceOwnership", CALL(createSpacesApi(c).transferSpaceOwnership(test::scope(), kId, g.value<TransferOwnershipDto>())), "POST", "/spaces/r%2F1/transfer-ownership", "TransferOwnershipDto", "SpaceDto"},
    {"listCompanyGroups", CALL(createCompaniesApi(c).listCompanyGroups(test::scope())), "GET", "/companies/me/groups", "", "list<GroupDto>"},
    {"listCompanySpaces", CALL(createCompaniesApi(c).listCompanySpaces(test::scope())), "GET", "/companies/me/spaces", "", "list<SpaceDto>"},
    {"listCompanyUsers", CALL(createCompaniesApi(c).listCompanyUsers(test::scope())), "GET", "/companies/me/users", "", "list<UserDto>"},
    {"createCompanyUser", CALL(createCompaniesApi(c).createCompanyUser(test::scope(), g.value<CreateUserDto>())), "POST", "/companies/me/users", "CreateUserDto", "UserDto"},
    {"deleteCompanyUser", CALL(createCompaniesApi(c).deleteCompanyUser(test::scope(), kId)), "DELETE", "/companies/me/users/r%2F1", "", ""},
    {"updateUserActivation", CALL(createCompaniesApi(c).updateUserActivation(test::scope(), kId, g.value<UpdateActivationStatusOfUserDto>())), "PATCH", "/companies/me/users/r%2F1", "UpdateActivationStatusOfUserDto", ""},
    {"createGroup", CALL(createGroupsApi(c).createGroup(test::scope(), g.value<CreateUpdateGroupDto>())), "POST", "/groups", "CreateUpdateGroupDto", "GroupDto"},
    {"updateGroup", CALL(createGroupsApi(c).updateGroup(test::scope(), kId, g.value<CreateUpdateGroupDto>())), "PUT", "/groups/r%2F1", "CreateUpdateGroupDto", "GroupDto"},
    {"deleteGroup", CALL(createGroupsApi(c).deleteGroup(test::scope(), kId)), "DELETE", "/groups/r%2F1", "", ""},
    {"listHttpTools", CALL(createHttpToolsApi(c).listHttpTools(test::scope())), "GET", "/http-tools", "", "list<HttpToolResponseDto>"},
    {"createHttpTool", CALL(createHttpToolsApi(c).createHttpTool(test::scope(), g.value<CreateHttpToolDto>())), "POST", "/http-tools", "CreateHttpToolDto", "HttpToolResponseDto"},
    {"getHttpTool", CALL(createHttpToolsApi(c).getHttpTool(test::scope(), kId)), "GET", "/http-tools/r%2F1", "", "HttpToolResponseDto"},
    {"deleteHttpTool", CALL(createHttpToolsApi(c).deleteHttpTool(test::scope(), kId)), "DELETE", "/http-tools/r%2F1", "", ""},
    {"updateHttpToolConfiguration", CALL(createHttpToolsApi(c).updateHttpToolConfiguration(test::scope(), kId, g.value<UpdateHttpToolConfigurationDto>())), "PUT", "/http-tools/r%2F1/configuration", "UpdateHttpToolConfigurationDto", "HttpToolResponseDto"},
    {"updateHttpToolDetails", CALL(createHttpToolsApi(c).updateHttpToolDetails(test::scope(), kId, g.value<UpdateHttpToolDetailsDto>())), "PUT", "/http-tools/r%2F1/details", "UpdateHttpToolDetailsDto", "HttpToolResponseDto"},
    {"listResources", CALL(createResourcesApi(c).listResources(test::scope(), "f 1", "-name", 30)), "GET", "/resources?parentId=f+1&sort=-name&pageSize=30", "", "PagedResourceDto"},
    {"listResources+all", CALL(createResourcesApi(c).listResources(test::scope(), "f1", "name", 10, std::string(), std::vector<std::string>{"FOLDER", "FILE"}, "t&1")), "GET", "/resources?parentId=f1&nameContains=&typeIn=FOLDER&typeIn=FILE&sort=name&pageSize=10&pageToken=t%261", "", "PagedResourceDto"},
    {"searchResources", CALL(createResourcesApi(c).searchResources(test::scope(), "a b")), "GET", "/resources/search?query=a+b", "", "SearchResourcesResultDto"},
    {"listSupportedFileTypes", CALL(createResourcesApi(c).listSupportedFileTypes(test::scope())), "GET", "/resources/supported-file-types", "", "list<SupportedFileTypeDto>"},
    {"createFolder", CALL(createResourcesApi(c).createFolder(test::scope(), g.value<CreateFolderDto>())), "POST", "/resources/folders", "CreateFolderDto", "ResourceFolderDetailsDto"},
    {"getResourceDetails", CALL(createResourcesApi(c).getResourceDetails(test::scope(), kId)), "GET", "/resources/r%2F1", "", "GetResourceDetails200Response"},
    {"updateResource", CALL(createResourcesApi(c).updateResource(test::scope(), kId, g.value<UpdateResourceDto>())), "PATCH", "/resources/r%2F1", "UpdateResourceDto", "GetResourceDetails200Response"},
    {"deleteResource", CALL(createResourcesApi(c).deleteResource(test::scope(), kId)), "DELETE", "/resources/r%2F1", "", ""},
    {"getFileDownloadLink", CALL(createResourcesApi(c).getFileDownloadLink(test::scope(), kId)), "GET", "/resources/r%2F1/download", "", "FileDownloadLinkDto"},
    {"getFileDownloadLink+inline", CALL(createResourcesApi(c).getFileDownloadLink(test::scope(), kId, true)), "GET", "/resources/r%2F1/download?inline=true", "", "FileDownloadLinkDto"},
    {"retryIndexing", CALL(createResourcesApi(c).retryIndexing(test::scope(), kId)), "POST", "/resources/r%2F1/retry-indexing", "", ""},
    {"getRecording", CALL(createResourcesApi(c).getRecording(test::scope(), kId)), "GET", "/resources/r%2F1/recording", "", "RecordingDto"},
    {"updateRecording", CALL(createResourcesApi(c).updateRecording(test::scope(), kId, g.value<UpdateRecordingDto>())), "PUT", "/resources/r%2F1/recording", "UpdateRecordingDto", "RecordingDto"},
    {"listFocusRooms", CALL(createFocusRoomsApi(c).listFocusRooms(test::scope())), "GET", "/focus-rooms", "", "list<FocusRoomDto>"},
    {"createFocusRoom", CALL(createFocusRoomsApi(c).createFocusRoom(test::scope(), g.value<CreateFocusRoomDto>())), "POST", "/focus-rooms", "CreateFocusRoomDto", "FocusRoomDto"},
    {"optimizeInstructions", CALL(createFocusRoomsApi(c).optimizeInstructions(test::scope(), g.value<OptimizeFocusRoomInstructionsRequestDto>())), "POST", "/focus-rooms/optimize-instructions", "OptimizeFocusRoomInstructionsRequestDto", "OptimizeFocusRoomInstructionsResponseDto"},
    {"getFocusRoom", CALL(createFocusRoomsApi(c).getFocusRoom(test::scope(), kId)), "GET", "/focus-rooms/r%2F1", "", "FocusRoomDto"},
    {"updateFocusRoom", CALL(createFocusRoomsApi(c).updateFocusRoom(test::scope(), kId, g.value<UpdateFocusRoomDto>())), "PATCH", "/focus-rooms/r%2F1", "UpdateFocusRoomDto", "FocusRoomDto"},
    {"deleteFocusRoom", CALL(createFocusRoomsApi(c).deleteFocusRoom(test::scope(), kId)), "DELETE", "/focus-rooms/r%2F1", "", ""},
    {"updateFocusRoomContent", CALL(createFocusRoomsApi(c).updateFocusRoomContent(test::scope(), kId, g.value<UpdateFocusRoomContentDto>())), "PATCH", "/focus-rooms/r%2F1/content", "UpdateFocusRoomContentDto", "FocusRoomDto"},
    {"createSubscription", CALL(createSubscriptionApi(c).createSubscription(test::scope(), g.value<CreateSubscriptionDto>())), "POST", "/subscription", "CreateSubscriptionDto", "SubscriptionDetailsDto"},
    {"editSubscription", CALL(createSubscriptionApi(c).editSubscription(test::scope(), g.value<EditSubscriptionDto>())), "PUT", "/subscription", "EditSubscriptionDto", "SubscriptionDetailsDto"},
    {"getBillingInformation", CALL(createSubscriptionApi(c).getBillingInformation(test::scope())), "GET", "/subscription/billing-information", "", "BillingInformationDto"},
    {"updateBillingInformation", CALL(createSubscriptionApi(c).updateBillingInformation(test::scope(), g.value<BillingInformationDto>())), "PUT", "/subscription/billing-information", "BillingInformationDto", "BillingInformationDto"},
    {"cancelSubscriptionChanges", CALL(createSubscriptionApi(c).cancelSubscriptionChanges(test::scope())), "DELETE", "/subscription/changes", "", ""},
    {"getNextPeriod", CALL(createSubscriptionApi(c).getNextPeriod(test::scope())), "GET", "/subscription/next", "", "SubscriptionNextPeriodResponse"},
    {"getPaymentMethod", CALL(createSubscriptionApi(c).getPaymentMethod(test::scope())), "GET", "/subscription/payment-method", "", "PaymentMethodDto"},
    {"previewSubscriptionChanges", CALL(createSubscriptionApi(c).previewSubscriptionChanges(test::scope(), g.value<EditSubscriptionDto>())), "POST", "/subscription/preview-changes", "EditSubscriptionDto", "SubscriptionChangePreviewDto"},
    {"getPricingInformation", CALL(createSubscriptionApi(c).getPricingInformation(test::scope())), "GET", "/subscription/pricing-information", "", "SubscriptionPricingInformationDto"},
    {"reactivateSubscription", CALL(createSubscriptionApi(c).reactivateSubscription(test::scope())), "POST", "/subscription/reactivate", "", "SubscriptionDetailsDto"},
    {"setupPaymentMethod", CALL(createSubscriptionApi(c).setupPaymentMethod(test::scope())), "POST", "/subscription/setup-payment-method", "", "SetupPaymentMethodDto"},
    {"validateEuTaxId", CALL(createSubscriptionApi(c).validateEuTaxId(test::scope(), g.value<EuTaxIdValidationRequestDto>())), "POST", "/subscription/validate-eu-tax-id", "EuTaxIdValidationRequestDto", "EuTaxIdValidationResponseDto"},
};

#undef CALL

}  // namespace

// The shell and client live through all rows, while the request log and the default answer are
// renewed for each row. A failed EXPECT lets the remaining checks and rows run; a wrong request
// count ends the test at once.
TEST(EndpointRoutes, EveryMethodSendsItsRequestAndReadsItsResult)
{
    CoreApiBackend backend;
    test::FakeShell shell;
    // The user agent holds a space, slashes, a plus and parentheses, and the header check below
    // expects it to arrive unchanged.
    const auto client = createApiClient({backend.baseUrl(), QStringLiteral("dorvo AI/1.0.0+1 (Unknown Device)")},
                                          shell.services);
    const test::GoldenValues golden;
    // Holds method and route pairs instead of row names. For the final count to match, variants
    // such as listChatThreads and listChatThreads+token have to add the same entry.
    std::set<std::string> seenRoutes;
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.name);
        // Drops the previous row's request; without this the log would hold two entries on the
        // second row and the count check would fail.
        backend.clear();
        const std::string result = row.result;
        // Answer with a valid value of the result class so that reading it is checked too.
        CannedResponse answer;
        // rfind with position 0 is a prefix test. The class name is what remains after removing
        // "list<" (5 characters) and the closing bracket: "list<SpaceDto>" has 14 characters, so
        // substr(5, 8) gives "SpaceDto".
        if (result.rfind("list<", 0) == 0)
            answer.body = golden.list(result.substr(5, result.size() - 6)).dump();
        else if (!result.empty())
            answer.body = golden.json(result).dump();
        else
            answer.body = R"({"ignored":true})";
        // Set as the default and not for a given route, so the row's target is not needed here and
        // is checked only on the recorded request.
        backend.setDefaultResponse(answer);

        const bool gotData = runTask(row.call(*client, golden));
        // Checks both directions: a row with a result class must yield data, and a row without one
        // must not.
        EXPECT_EQ(gotData, !result.empty());

        const auto requests = backend.requests();
        // This has to be an ASSERT because requests[0] would be out of range on an empty log. A
        // count above one means the call sent something extra.
        ASSERT_EQ(requests.size(), 1u);
        const auto &request = requests[0];
        EXPECT_EQ(request.method, row.method);
        EXPECT_EQ(request.target, row.target);
        seenRoutes.insert(request.method + ' ' + request.route);
        // token-1 is the initial token of FakeSession. Its expiring flag stays false in this test,
        // so no refresh swaps in token-2 between rows.
        EXPECT_EQ(request.header("Authorization"), "Bearer token-1");
        EXPECT_EQ(request.header("User-Agent"), "dorvo AI/1.0.0+1 (Unknown Device)");

        const std::string body = row.body;
        // A call without a body must also leave out the Content-Type header, which applies to POST
        // rows such as retryIndexing as well.
        if (body.empty()) {
            EXPECT_FALSE(request.hasHeader("Content-Type"));
            EXPECT_EQ(request.body, "");
        } else if (body.rfind("text:", 0) == 0) {
            // Bare text is still announced as application/json. After the 5 characters of "text:"
            // are cut off, the rest must equal the body byte for byte, without JSON quoting.
            EXPECT_EQ(request.header("Content-Type"), "application/json");
            EXPECT_EQ(request.body, body.substr(5));
        } else {
            EXPECT_EQ(request.header("Content-Type"), "application/json");
            // The body is the registry's JSON of the value, members in wire order.
            const auto sent = nlohmann::ordered_json::parse(request.body);
            // ordered_json keeps members in the order they were parsed, so comparing the dumps
            // checks that order, while whitespace in the sent body makes no difference. written()
            // belongs to the same first golden case that g.value read, and it can differ from the
            // JSON that was read.
            EXPECT_EQ(sent.dump(), golden.written(body).dump());
        }
    }
    // Checked after the loop because the set is complete only then. A route added to the backend
    // without a row here leaves the set one short.
    EXPECT_EQ(seenRoutes.size(), CoreApiBackend::routes().size()) << "every route of the core API is reached";
}
