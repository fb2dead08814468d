// The resource picker's state: its roots (the personal space and the teamspaces) and the pages of
// 10 children of a space or folder.
#include "lookup_fixtures.h"

#include <dorvo/api/client/api_client.h>
#include <dorvo/api/serialization/registry.h>
#include <dorvo/api/serialization/resources_codecs.h>
#include <dorvo/knowledge/lookups/resource_lookups.h>
#include <dorvo/knowledge/picker/explorer_state.h>
#include <dorvo/knowledge/private_space.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>

#include <gtest/gtest.h>

namespace dorvo::knowledge {
namespace {

using namespace test::fixtures;

Json page(int from, int count, std::optional<std::string> next)
{
    Json items = Json::array();
    for (int i = from; i < from + count; ++i) {
        const std::string id = "r" + std::to_string(i);
        items.push_back(i % 2 ? file(id, "File " + std::to_string(i), i % 4 == 1 ? "PROCESSING" : "INDEXED")
                              : folder(id, "Folder " + std::to_string(i)));
    }
    Json value = {{"items", items}, {"hasNextPage", next.has_value()}, {"hasPreviousPage", from > 0}};
    if (next)
        value["nextPageToken"] = *next;
    return value;
}

class PickerStateTest : public ::testing::Test {
protected:
    test::CoreApiBackend backend;
    state::Container container{{
        shell::apiClientProvider.overrideWith([this](state::Ref) {
            return api::createTokenApiClient({backend.baseUrl(), QStringLiteral("test-agent")}, {}, QStringLiteral("token"));
        }),
        privateSpaceIdProvider.overrideWithValue(QStringLiteral("personal-1")),
    }};

    std::vector<test::CoreApiRequest> childRequests() const
    {
        std::vector<test::CoreApiRequest> found;
        for (const auto &r : backend.requests())
            if (r.path == "/resources")
                found.push_back(r);
        return found;
    }

    ResourceExplorerPageNotifier *settledPage(const ExplorerPageKey &key, state::Subscription &hold)
    {
        hold = container.hold(resourceExplorerPageProvider(key));
        auto *notifier = container.read(resourceExplorerPageProvider(key));
        EXPECT_TRUE(test::waitUntil([notifier] { return !notifier->isLoading() && !notifier->isLoadingMore(); }));
        return notifier;
    }
};

TEST_F(PickerStateTest, TheFirstPageAsksForTenChildrenOfTheScopesTypes)
{
    struct Case {
        KbExplorerScope scope;
        std::string typeIn;  // empty: none sent
    };
    const std::vector<Case> cases = {{KbExplorerScope::all, ""},
                                     {KbExplorerScope::onlyContainers, "typeIn=FOLDER"},
                                     {KbExplorerScope::onlyFiles, "typeIn=FILE"}};
    backend.setResponse("GET", "/resources", answer(200, page(0, 10, "p2")));
    for (const auto &c : cases) {
        SCOPED_TRACE(toString(c.scope).toStdString());
        backend.clear();
        state::Subscription hold;
        auto *children = settledPage({QStringLiteral("space-1"), c.scope}, hold);
        EXPECT_EQ(children->items().size(), 10);
        EXPECT_FALSE(children->hasReachedMax());
        ASSERT_EQ(childRequests().size(), 1u);
        const std::string target = childRequests().front().target;
        EXPECT_NE(target.find("parentId=space-1"), std::string::npos) << target;
        EXPECT_NE(target.find("sort=name"), std::string::npos) << target;
        EXPECT_NE(target.find("pageSize=10"), std::string::npos) << target;
        EXPECT_EQ(target.find("pageToken"), std::string::npos) << target;
        if (c.typeIn.empty())
            EXPECT_EQ(target.find("typeIn"), std::string::npos) << target;
        else
            EXPECT_NE(target.find(c.typeIn), std::string::npos) << target;
    }
}

TEST_F(PickerStateTest, MorePagesAreAppendedUntilTheLastOne)
{
    backend.setResponse("GET", "/resources", answer(200, page(0, 10, "p2")));
    state::Subscription hold;
    auto *children = settledPage({QStringLiteral("space-1"), KbExplorerScope::all}, hold);
    EXPECT_TRUE(children->items().front().toMap().value(QStringLiteral("isFolder")).toBool());
    EXPECT_TRUE(children->items().at(1).toMap().value(QStringLiteral("notFullyIndexed")).toBool());

    backend.setResponse("GET", "/resources", answer(200, page(10, 4, std::nullopt)));
    test::runTask(children->loadMore());
    EXPECT_EQ(children->items().size(), 14);
    EXPECT_TRUE(children->hasReachedMax());
    EXPECT_NE(childRequests().back().target.find("pageToken=p2"), std::string::npos);
    EXPECT_EQ(children->items().at(13).toMap().value(QStringLiteral("id")).toString(), QStringLiteral("r13"));

    // At the end nothing more is asked for.
    const auto asked = childRequests().size();
    test::runTask(children->loadMore());
    EXPECT_EQ(childRequests().size(), asked);
}

TEST_F(PickerStateTest, AFailedNextPageKeepsThePageAndCanBeTriedAgain)
{
    backend.setResponse("GET", "/resources", answer(200, page(0, 10, "p2")));
    state::Subscription hold;
    auto *children = settledPage({QStringLiteral("space-1"), KbExplorerScope::all}, hold);
    backend.setResponse("GET", "/resources", rawAnswer(500, R"({"messageKey":"internal"})"));
    test::runTask(children->loadMore());
    EXPECT_EQ(children->items().size(), 10);
    EXPECT_FALSE(children->isLoadingMore());
    EXPECT_FALSE(children->hasReachedMax());
    EXPECT_FALSE(children->hasError());

    backend.setResponse("GET", "/resources", answer(200, page(10, 10, "p3")));
    test::runTask(children->loadMore());
    EXPECT_EQ(children->items().size(), 20);
}

TEST_F(PickerStateTest, ASecondLoadMoreWhileOneIsOnItsWayDoesNothing)
{
    backend.setResponse("GET", "/resources", answer(200, page(0, 10, "p2")));
    state::Subscription hold;
    auto *children = settledPage({QStringLiteral("space-1"), KbExplorerScope::all}, hold);
    backend.setResponse("GET", "/resources",
                        test::CannedResponse::afterDelay(std::chrono::milliseconds(200), answer(200, page(10, 10, "p3"))));
    children->requestMore();
    EXPECT_TRUE(children->isLoadingMore());
    children->requestMore();
    ASSERT_TRUE(test::waitUntil([children] { return !children->isLoadingMore(); }));
    EXPECT_EQ(children->items().size(), 20);
    EXPECT_EQ(childRequests().size(), 2u);
}

TEST_F(PickerStateTest, NotFullyIndexedMeansWaitingProcessingOrFailed)
{
    const auto withStatus = [](const std::string &status) {
        return ResourceDto(api::apiJsonSerializers().deserialize<api::ResourceFileDto>(file("f", "f", status)));
    };
    EXPECT_TRUE(notFullyIndexed(withStatus("ENQUEUED")));
    EXPECT_TRUE(notFullyIndexed(withStatus("PROCESSING")));
    EXPECT_TRUE(notFullyIndexed(withStatus("ERROR_UNKNOWN")));
    EXPECT_TRUE(notFullyIndexed(withStatus("ERROR_UNSUPPORTED")));
    EXPECT_FALSE(notFullyIndexed(withStatus("INDEXED")));
    EXPECT_FALSE(notFullyIndexed(ResourceDto(api::apiJsonSerializers().deserialize<api::ResourceFolderDto>(folder("d", "d")))));
}

TEST_F(PickerStateTest, TheRootsAreThePersonalSpaceThenTheTeamspacesAndFollowAReload)
{
    backend.setResponse("GET", "/spaces", answer(200, Json::array({space("t2", "beta"), space("personal-1", "Private", true),
                                                                    space("t1", "Alpha")})));
    auto hold = container.hold(fullKnowledgeBaseProvider);
    auto *kb = container.read(fullKnowledgeBaseProvider);
    ASSERT_TRUE(test::waitUntil([kb] { return !kb->isLoading() && kb->hasValue(); }));
    QStringList ids;
    for (const auto &root : kb->roots())
        ids.append(root.toMap().value(QStringLiteral("id")).toString());
    EXPECT_EQ(ids, (QStringList{"personal-1", "t1", "t2"}));
    EXPECT_TRUE(kb->roots().front().toMap().value(QStringLiteral("isPrivate")).toBool());

    // Reloading the teamspaces ends with the new roots, not on the loading state.
    backend.setResponse("GET", "/spaces", answer(200, Json::array({space("t3", "gamma")})));
    kb->refreshSpaces();
    ASSERT_TRUE(test::waitUntil([kb] { return !kb->isLoading() && kb->roots().size() == 2; }));
    EXPECT_EQ(kb->roots().back().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("gamma"));

    // Invalidated from elsewhere (another screen's refresh), the roots load again too.
    backend.setResponse("GET", "/spaces", answer(200, Json::array()));
    container.invalidate(spacesProvider);
    ASSERT_TRUE(test::waitUntil([kb] { return !kb->isLoading() && kb->roots().size() == 1; }));
}

TEST_F(PickerStateTest, FailedRootsTellWhyAndLoadAgain)
{
    backend.setResponse("GET", "/spaces", test::CannedResponse::droppedConnection());
    auto hold = container.hold(fullKnowledgeBaseProvider);
    auto *kb = container.read(fullKnowledgeBaseProvider);
    ASSERT_TRUE(test::waitUntil([kb] { return !kb->isLoading() && kb->hasError(); }));
    EXPECT_EQ(kb->errorMessage(), QStringLiteral("Full knowledge base could not be loaded: Failed to load spaces"));
    backend.setResponse("GET", "/spaces", answer(200, Json::array({space("t1", "Alpha")})));
    kb->refreshSpaces();
    ASSERT_TRUE(test::waitUntil([kb] { return !kb->isLoading() && !kb->hasError() && kb->roots().size() == 2; }));
}

TEST(TreeRowIndentTest, DeepLevelsIndentLessOnceFortyPercentIsUsed)
{
    struct Case {
        int depth;
        double width;
        double indent;
    };
    const std::vector<Case> cases = {
        {0, 300, 0},  {1, 300, 14},   {8, 300, 112},  {9, 300, 118},
        {20, 300, 184}, {3, std::numeric_limits<double>::infinity(), 42}, {12, std::numeric_limits<double>::quiet_NaN(), 152},
    };
    for (const auto &c : cases)
        EXPECT_EQ(treeRowIndent(c.depth, c.width), c.indent) << c.depth << " in " << c.width;
}

}  // namespace
}  // namespace dorvo::knowledge
