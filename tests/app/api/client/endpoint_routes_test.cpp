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

template <typename R>
QCoro::Task<bool> hasData(QCoro::Task<ApiResponse<R>> task)
{
    const ApiResponse<R> response = co_await std::move(task);
    co_return response.data.has_value();
}

QCoro::Task<bool> hasData(QCoro::Task<http::Response> task)
{
    co_await std::move(task);
    co_return false;
}

using Call = QCoro::Task<bool> (*)(const ApiClient &, const test::GoldenValues &);

/// One endpoint method: how to call it, what must arrive, and what it answers with.
struct Row {
    const char *name;
    Call call;
    const char *method;
    const char *target;     ///< path and query exactly as sent
    const char *body;       ///< "" none, "text:<t>" bare text, else the body class
    const char *result;     ///< "" none, a class, or "list<Class>"
};

const std::string kId = "r/1";  // every path value must arrive as one encoded segment: r%2F1
const std::string kTitle = "Say \"hi\"";

#define CALL(expr) +[](const ApiClient &c, const test::GoldenValues &g) -> QCoro::Task<bool> { (void)g; return hasData(expr); }

const Row kRows[] = {
    {"getChatSettings", CALL(ChatApi::create(c).getChatSettings()), "GET", "/chat/settings", "", "ChatSettingsDto"},
    {"listChatThreads", CALL(ChatApi::create(c).listChatThreads()), "GET", "/chat/threads?sort=-updatedAt&pageSize=20", "", "PagedChatThreadDto"},
    {"listChatThreads+token", CALL(ChatApi::create(c).listChatThreads("p 2+3")), "GET", "/chat/threads?sort=-updatedAt&pageSize=20&pageToken=p+2%2B3", "", "PagedChatThreadDto"},
    {"getChatThread", CALL(ChatApi::create(c).getChatThread(kId)), "GET", "/chat/threads/r%2F1", "", "ChatThreadDto"},
    {"getChatThreadHistory", CALL(ChatApi::create(c).getChatThreadHistory(kId)), "GET", "/chat/threads/r%2F1/history", "", "list<ChatMessageDto>"},
    {"updateChatThreadTitle", CALL(ChatApi::create(c).updateChatThreadTitle(kId, kTitle)), "PUT", "/chat/threads/r%2F1/title", "text:Say \"hi\"", "ChatThreadDto"},
    {"deleteChatThread", CALL(ChatApi::create(c).deleteChatThread(kId)), "DELETE", "/chat/threads/r%2F1", "", ""},
    {"getMe", CALL(createUsersApi(c).getMe()), "GET", "/users/me", "", "UserDetailsDto"},
    {"listMyGroups", CALL(createUsersApi(c).listMyGroups()), "GET", "/users/me/groups", "", "list<GroupDto>"},
    {"updateMyName", CALL(createUsersApi(c).updateMyName(g.value<UpdateUserNameDto>())), "PUT", "/users/me/name", "UpdateUserNameDto", "UserDetailsDto"},
    {"addFocusRoomFavorite", CALL(createUsersApi(c).addFocusRoomFavorite(kId)), "POST", "/users/me/focus-rooms/favorites/r%2F1", "", ""},
    {"removeFocusRoomFavorite", CALL(createUsersApi(c).removeFocusRoomFavorite(kId)), "DELETE", "/users/me/focus-rooms/favorites/r%2F1", "", ""},
    {"updateUser", CALL(createUsersApi(c).updateUser(kId, g.value<UpdateUserDto>())), "PUT", "/users/r%2F1", "UpdateUserDto", "UserDetailsDto"},
    {"getPrivateSpace", CALL(createSpacesApi(c).getPrivateSpace()), "GET", "/spaces/private", "", "SpaceDto"},
    {"listSpaces", CALL(createSpacesApi(c).listSpaces()), "GET", "/spaces", "", "list<SpaceDto>"},
    {"createSpace", CALL(createSpacesApi(c).createSpace(g.value<CreateUpdateSpaceDto>())), "POST", "/spaces", "CreateUpdateSpaceDto", "SpaceDto"},
    {"updateSpace", CALL(createSpacesApi(c).updateSpace(kId, g.value<CreateUpdateSpaceDto>())), "PUT", "/spaces/r%2F1", "CreateUpdateSpaceDto", "SpaceDto"},
    {"deleteSpace", CALL(createSpacesApi(c).deleteSpace(kId)), "DELETE", "/spaces/r%2F1", "", ""},
    {"transferSpaceOwnership", CALL(createSpacesApi(c).transferSpaceOwnership(kId, g.value<TransferOwnershipDto>())), "POST", "/spaces/r%2F1/transfer-ownership", "TransferOwnershipDto", "SpaceDto"},
    {"listCompanyGroups", CALL(createCompaniesApi(c).listCompanyGroups()), "GET", "/companies/me/groups", "", "list<GroupDto>"},
    {"listCompanySpaces", CALL(createCompaniesApi(c).listCompanySpaces()), "GET", "/companies/me/spaces", "", "list<SpaceDto>"},
    {"listCompanyUsers", CALL(createCompaniesApi(c).listCompanyUsers()), "GET", "/companies/me/users", "", "list<UserDto>"},
    {"createCompanyUser", CALL(createCompaniesApi(c).createCompanyUser(g.value<CreateUserDto>())), "POST", "/companies/me/users", "CreateUserDto", "UserDto"},
    {"deleteCompanyUser", CALL(createCompaniesApi(c).deleteCompanyUser(kId)), "DELETE", "/companies/me/users/r%2F1", "", ""},
    {"updateUserActivation", CALL(createCompaniesApi(c).updateUserActivation(kId, g.value<UpdateActivationStatusOfUserDto>())), "PATCH", "/companies/me/users/r%2F1", "UpdateActivationStatusOfUserDto", ""},
    {"createGroup", CALL(createGroupsApi(c).createGroup(g.value<CreateUpdateGroupDto>())), "POST", "/groups", "CreateUpdateGroupDto", "GroupDto"},
    {"updateGroup", CALL(createGroupsApi(c).updateGroup(kId, g.value<CreateUpdateGroupDto>())), "PUT", "/groups/r%2F1", "CreateUpdateGroupDto", "GroupDto"},
    {"deleteGroup", CALL(createGroupsApi(c).deleteGroup(kId)), "DELETE", "/groups/r%2F1", "", ""},
    {"listHttpTools", CALL(createHttpToolsApi(c).listHttpTools()), "GET", "/http-tools", "", "list<HttpToolResponseDto>"},
    {"createHttpTool", CALL(createHttpToolsApi(c).createHttpTool(g.value<CreateHttpToolDto>())), "POST", "/http-tools", "CreateHttpToolDto", "HttpToolResponseDto"},
    {"getHttpTool", CALL(createHttpToolsApi(c).getHttpTool(kId)), "GET", "/http-tools/r%2F1", "", "HttpToolResponseDto"},
    {"deleteHttpTool", CALL(createHttpToolsApi(c).deleteHttpTool(kId)), "DELETE", "/http-tools/r%2F1", "", ""},
    {"updateHttpToolConfiguration", CALL(createHttpToolsApi(c).updateHttpToolConfiguration(kId, g.value<UpdateHttpToolConfigurationDto>())), "PUT", "/http-tools/r%2F1/configuration", "UpdateHttpToolConfigurationDto", "HttpToolResponseDto"},
    {"updateHttpToolDetails", CALL(createHttpToolsApi(c).updateHttpToolDetails(kId, g.value<UpdateHttpToolDetailsDto>())), "PUT", "/http-tools/r%2F1/details", "UpdateHttpToolDetailsDto", "HttpToolResponseDto"},
    {"listResources", CALL(createResourcesApi(c).listResources("f 1", "-name", 30)), "GET", "/resources?parentId=f+1&sort=-name&pageSize=30", "", "PagedResourceDto"},
    {"listResources+all", CALL(createResourcesApi(c).listResources("f1", "name", 10, std::string(), std::vector<std::string>{"FOLDER", "FILE"}, "t&1")), "GET", "/resources?parentId=f1&nameContains=&typeIn=FOLDER&typeIn=FILE&sort=name&pageSize=10&pageToken=t%261", "", "PagedResourceDto"},
    {"searchResources", CALL(createResourcesApi(c).searchResources("a b")), "GET", "/resources/search?query=a+b", "", "SearchResourcesResultDto"},
    {"listSupportedFileTypes", CALL(createResourcesApi(c).listSupportedFileTypes()), "GET", "/resources/supported-file-types", "", "list<SupportedFileTypeDto>"},
    {"createFolder", CALL(createResourcesApi(c).createFolder(g.value<CreateFolderDto>())), "POST", "/resources/folders", "CreateFolderDto", "ResourceFolderDetailsDto"},
    {"getResourceDetails", CALL(createResourcesApi(c).getResourceDetails(kId)), "GET", "/resources/r%2F1", "", "GetResourceDetails200Response"},
    {"updateResource", CALL(createResourcesApi(c).updateResource(kId, g.value<UpdateResourceDto>())), "PATCH", "/resources/r%2F1", "UpdateResourceDto", "GetResourceDetails200Response"},
    {"deleteResource", CALL(createResourcesApi(c).deleteResource(kId)), "DELETE", "/resources/r%2F1", "", ""},
    {"getFileDownloadLink", CALL(createResourcesApi(c).getFileDownloadLink(kId)), "GET", "/resources/r%2F1/download", "", "FileDownloadLinkDto"},
    {"getFileDownloadLink+inline", CALL(createResourcesApi(c).getFileDownloadLink(kId, true)), "GET", "/resources/r%2F1/download?inline=true", "", "FileDownloadLinkDto"},
    {"retryIndexing", CALL(createResourcesApi(c).retryIndexing(kId)), "POST", "/resources/r%2F1/retry-indexing", "", ""},
    {"getRecording", CALL(createResourcesApi(c).getRecording(kId)), "GET", "/resources/r%2F1/recording", "", "RecordingDto"},
    {"updateRecording", CALL(createResourcesApi(c).updateRecording(kId, g.value<UpdateRecordingDto>())), "PUT", "/resources/r%2F1/recording", "UpdateRecordingDto", "RecordingDto"},
    {"listFocusRooms", CALL(createFocusRoomsApi(c).listFocusRooms()), "GET", "/focus-rooms", "", "list<FocusRoomDto>"},
    {"createFocusRoom", CALL(createFocusRoomsApi(c).createFocusRoom(g.value<CreateFocusRoomDto>())), "POST", "/focus-rooms", "CreateFocusRoomDto", "FocusRoomDto"},
    {"optimizeInstructions", CALL(createFocusRoomsApi(c).optimizeInstructions(g.value<OptimizeFocusRoomInstructionsRequestDto>())), "POST", "/focus-rooms/optimize-instructions", "OptimizeFocusRoomInstructionsRequestDto", "OptimizeFocusRoomInstructionsResponseDto"},
    {"getFocusRoom", CALL(createFocusRoomsApi(c).getFocusRoom(kId)), "GET", "/focus-rooms/r%2F1", "", "FocusRoomDto"},
    {"updateFocusRoom", CALL(createFocusRoomsApi(c).updateFocusRoom(kId, g.value<UpdateFocusRoomDto>())), "PATCH", "/focus-rooms/r%2F1", "UpdateFocusRoomDto", "FocusRoomDto"},
    {"deleteFocusRoom", CALL(createFocusRoomsApi(c).deleteFocusRoom(kId)), "DELETE", "/focus-rooms/r%2F1", "", ""},
    {"updateFocusRoomContent", CALL(createFocusRoomsApi(c).updateFocusRoomContent(kId, g.value<UpdateFocusRoomContentDto>())), "PATCH", "/focus-rooms/r%2F1/content", "UpdateFocusRoomContentDto", "FocusRoomDto"},
    {"createSubscription", CALL(createSubscriptionApi(c).createSubscription(g.value<CreateSubscriptionDto>())), "POST", "/subscription", "CreateSubscriptionDto", "SubscriptionDetailsDto"},
    {"editSubscription", CALL(createSubscriptionApi(c).editSubscription(g.value<EditSubscriptionDto>())), "PUT", "/subscription", "EditSubscriptionDto", "SubscriptionDetailsDto"},
    {"getBillingInformation", CALL(createSubscriptionApi(c).getBillingInformation()), "GET", "/subscription/billing-information", "", "BillingInformationDto"},
    {"updateBillingInformation", CALL(createSubscriptionApi(c).updateBillingInformation(g.value<BillingInformationDto>())), "PUT", "/subscription/billing-information", "BillingInformationDto", "BillingInformationDto"},
    {"cancelSubscriptionChanges", CALL(createSubscriptionApi(c).cancelSubscriptionChanges()), "DELETE", "/subscription/changes", "", ""},
    {"getNextPeriod", CALL(createSubscriptionApi(c).getNextPeriod()), "GET", "/subscription/next", "", "SubscriptionNextPeriodResponse"},
    {"getPaymentMethod", CALL(createSubscriptionApi(c).getPaymentMethod()), "GET", "/subscription/payment-method", "", "PaymentMethodDto"},
    {"previewSubscriptionChanges", CALL(createSubscriptionApi(c).previewSubscriptionChanges(g.value<EditSubscriptionDto>())), "POST", "/subscription/preview-changes", "EditSubscriptionDto", "SubscriptionChangePreviewDto"},
    {"getPricingInformation", CALL(createSubscriptionApi(c).getPricingInformation()), "GET", "/subscription/pricing-information", "", "SubscriptionPricingInformationDto"},
    {"reactivateSubscription", CALL(createSubscriptionApi(c).reactivateSubscription()), "POST", "/subscription/reactivate", "", "SubscriptionDetailsDto"},
    {"setupPaymentMethod", CALL(createSubscriptionApi(c).setupPaymentMethod()), "POST", "/subscription/setup-payment-method", "", "SetupPaymentMethodDto"},
    {"validateEuTaxId", CALL(createSubscriptionApi(c).validateEuTaxId(g.value<EuTaxIdValidationRequestDto>())), "POST", "/subscription/validate-eu-tax-id", "EuTaxIdValidationRequestDto", "EuTaxIdValidationResponseDto"},
};

#undef CALL

}  // namespace

TEST(EndpointRoutes, EveryMethodSendsItsRequestAndReadsItsResult)
{
    CoreApiBackend backend;
    test::FakeShell shell;
    const auto client = apiClientProvider({backend.baseUrl(), QStringLiteral("dorvo AI/1.0.0+1 (Unknown Device)")},
                                          shell.services);
    const test::GoldenValues golden;
    std::set<std::string> seenRoutes;
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.name);
        backend.clear();
        const std::string result = row.result;
        // Answer with a valid value of the result class so that reading it is checked too.
        CannedResponse answer;
        if (result.rfind("list<", 0) == 0)
            answer.body = golden.list(result.substr(5, result.size() - 6)).dump();
        else if (!result.empty())
            answer.body = golden.json(result).dump();
        else
            answer.body = R"({"ignored":true})";
        backend.setDefaultResponse(answer);

        const bool gotData = runTask(row.call(*client, golden));
        EXPECT_EQ(gotData, !result.empty());

        const auto requests = backend.requests();
        ASSERT_EQ(requests.size(), 1u);
        const auto &request = requests[0];
        EXPECT_EQ(request.method, row.method);
        EXPECT_EQ(request.target, row.target);
        seenRoutes.insert(request.method + ' ' + request.route);
        EXPECT_EQ(request.header("Authorization"), "Bearer token-1");
        EXPECT_EQ(request.header("User-Agent"), "dorvo AI/1.0.0+1 (Unknown Device)");

        const std::string body = row.body;
        if (body.empty()) {
            EXPECT_FALSE(request.hasHeader("Content-Type"));
            EXPECT_EQ(request.body, "");
        } else if (body.rfind("text:", 0) == 0) {
            EXPECT_EQ(request.header("Content-Type"), "application/json");
            EXPECT_EQ(request.body, body.substr(5));
        } else {
            EXPECT_EQ(request.header("Content-Type"), "application/json");
            // The body is the registry's JSON of the value, members in wire order.
            const auto sent = nlohmann::ordered_json::parse(request.body);
            EXPECT_EQ(sent.dump(), golden.written(body).dump());
        }
    }
    EXPECT_EQ(seenRoutes.size(), CoreApiBackend::routes().size()) << "every route of the core API is reached";
}
