// The teamspaces, one resource's details and what the composer derives from them: a source's
// display name and a file's indexing status.
#include "lookup_fixtures.h"

#include <dorvo/api/client/api_client.h>
#include <dorvo/api/client/api_exception.h>
#include <dorvo/knowledge/lookups/lookup_handles.h>
#include <dorvo/knowledge/lookups/resource_lookups.h>
#include <dorvo/knowledge/private_space.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/texts.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// Links in the module that the handle test at the end imports from QML; the other tests work in
// C++ alone.
Q_IMPORT_QML_PLUGIN(Dorvo_StatePlugin)
Q_IMPORT_QML_PLUGIN(Dorvo_Knowledge_LookupsPlugin)

namespace dorvo::knowledge {
namespace {

using namespace test::fixtures;
using Status = api::FileResourceIndexingStatus;

// Differs from the ids in the backend's list of spaces, so an answer for it cannot have come from
// that list.
constexpr auto kPersonal = "personal-1";

// Runs the lookups through the real client against a local backend, so status codes, bodies and
// broken connections pass through the same path as in use.
class LookupsTest : public ::testing::Test {
protected:
    test::CoreApiBackend backend;
    // Declared after the backend, whose address its client factory asks for, and therefore
    // destroyed before it.
    state::Container container{{
        shell::apiClientProvider.overrideWith([this](state::Ref) {
            return api::createTokenApiClient({backend.baseUrl(), QStringLiteral("test-agent")}, {}, QStringLiteral("token"));
        }),
        privateSpaceIdProvider.overrideWithValue(QString::fromLatin1(kPersonal)),
        textsIn(QStringLiteral("en")),
    }};

    void SetUp() override
    {
        // The default list for the tests below; a test that needs another one sets the response
        // again before its first read.
        backend.setResponse("GET", "/spaces", answer(200, Json::array({space("s2", "beta"), space("s1", "Team")})));
    }

    int detailRequests() const
    {
        // Kept in one variable because both iterators must come from the same list.
        const auto all = backend.requests();
        // Counts by route pattern, not by path, so a request for whichever resource id is
        // included.
        return static_cast<int>(std::count_if(all.begin(), all.end(), [](const auto &r) { return r.route == "/resources/{resourceId}"; }));
    }

    ResourceDetailsNotifier *settledDetails(const QString &id, state::Subscription &hold)
    {
        // The subscription is handed to the caller because it must outlive this function: a
        // details provider that nobody holds is disposed of, as the handle test shows.
        hold = container.hold(resourceDetailsProvider(id));
        auto *details = container.read(resourceDetailsProvider(id));
        // EXPECT is used since ASSERT cannot appear in a function that returns a value. After a
        // timeout the caller still gets the pointer, with loading unfinished.
        EXPECT_TRUE(test::waitUntil([details] { return !details->isLoading(); }));
        return details;
    }
};

TEST_F(LookupsTest, TeamspacesAreSortedByTheirLowerCasedNames)
{
    // Sent as beta, Alpha, alpha2. Lower-cased, the names compare as alpha, alpha2, beta, the
    // shorter one first where one begins the other.
    backend.setResponse("GET", "/spaces", answer(200, Json::array({space("b", "beta"), space("a", "Alpha"), space("c", "alpha2")})));
    auto hold = container.hold(spacesProvider);
    auto *spaces = container.read(spacesProvider);
    // Stops the test if no value arrives, because the loop below dereferences it.
    ASSERT_TRUE(test::waitUntil([spaces] { return spaces->hasValue() && !spaces->isLoading(); }));
    std::vector<std::string> names;
    for (const auto &space : *spaces->state().valueOrNull())
        names.push_back(space.name());
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha2", "beta"}));
}

TEST_F(LookupsTest, FailedTeamspacesPassOnAnApiErrorAndNameAnyOther)
{
    // `apiError` tells whether the server answered with a refusal, in which case its exception is
    // passed on unchanged, or whether the lookup puts its own text in place of the failure.
    struct Case {
        const char *name;
        test::CannedResponse response;
        bool apiError;
        QString logged;
    };
    const std::vector<Case> cases = {
        {"server refuses", rawAnswer(500, R"({"messageKey":"internal"})"), true, QStringLiteral("API error while retrieving spaces")},
        {"connection drops", test::CannedResponse::droppedConnection(), false, QStringLiteral("Error when retrieving spaces")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Created inside the loop before the request, so a message from the previous case cannot
        // satisfy the check.
        ErrorRecords records;
        backend.setResponse("GET", "/spaces", c.response);
        auto hold = container.hold(spacesProvider);
        // Forces a new request, as the provider may still hold the error of the previous case.
        container.invalidate(spacesProvider);
        auto *spaces = container.read(spacesProvider);
        // Both conditions are needed: an error may still be present while the reload is running,
        // and it would then belong to the previous case.
        ASSERT_TRUE(test::waitUntil([spaces] { return spaces->hasError() && !spaces->isLoading(); }));
        if (c.apiError)
            EXPECT_THROW(std::rethrow_exception(spaces->state().error()), api::ApiException);
        else
            EXPECT_EQ(spaces->errorMessage(), QStringLiteral("Failed to load spaces"));
        EXPECT_TRUE(records.has(c.logged));
    }
}

TEST_F(LookupsTest, DetailsAreTheFileOrTheFolderTheServerSends)
{
    struct Case {
        const char *name;
        test::CannedResponse response;
        bool present;
        bool isFile;
        // Named with an underscore because `name` is already the label of the case.
        QString name_;
    };
    const std::vector<Case> cases = {
        {"file", answer(200, fileDetails("r1", "Report.pdf", "PROCESSING")), true, true, QStringLiteral("Report.pdf")},
        {"folder", answer(200, folderDetails("r1", "Contracts")), true, false, QStringLiteral("Contracts")},
        {"no body", rawAnswer(200, ""), false, false, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.setResponse("GET", "/resources/{resourceId}", c.response);
        // The id is made from the label, so "no body" becomes "r-no-body". A separate id means a
        // separate provider, and no case sees the answer of another.
        const QString id = QStringLiteral("r-") + QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-'));
        state::Subscription hold;
        auto *details = settledDetails(id, hold);
        ASSERT_FALSE(details->hasError()) << details->errorMessage().toStdString();
        // An empty body with status 200 is not an error: there are no details, the resource is
        // neither file nor folder, and its name is empty.
        EXPECT_EQ(details->details().has_value(), c.present);
        EXPECT_EQ(details->isFile(), c.present && c.isFile);
        EXPECT_EQ(details->isFolder(), c.present && !c.isFile);
        EXPECT_EQ(details->name(), c.name_);
        // The id in the request comes from the provider's argument, while the canned body carries
        // r1 regardless.
        EXPECT_EQ(backend.requests().back().path, "/resources/" + id.toStdString());
    }
}

TEST_F(LookupsTest, FailedDetailsTellNotFoundFromOtherFailures)
{
    struct Case {
        const char *name;
        test::CannedResponse response;
        bool notFound;
        QString logged;
    };
    // Two of the cases are refusals by the server, yet only the 404 counts as not found. The log
    // text separates them from the dropped connection, where no answer came at all.
    const std::vector<Case> cases = {
        {"missing", rawAnswer(404, R"({"messageKey":"not_found"})"), true,
         QStringLiteral("API error while fetching resource details for resourceId: r-missing")},
        {"refused", rawAnswer(403, R"({"messageKey":"forbidden"})"), false,
         QStringLiteral("API error while fetching resource details for resourceId: r-refused")},
        {"dropped", test::CannedResponse::droppedConnection(), false,
         QStringLiteral("Failed to fetch resource details for resourceId: r-dropped")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be listening before settledDetails() starts the request, since the message is
        // logged when that request fails.
        ErrorRecords records;
        backend.setResponse("GET", "/resources/{resourceId}", c.response);
        state::Subscription hold;
        auto *details = settledDetails(QStringLiteral("r-") + QString::fromLatin1(c.name), hold);
        ASSERT_TRUE(details->hasError());
        EXPECT_EQ(details->notFound(), c.notFound);
        EXPECT_FALSE(details->details().has_value());
        EXPECT_TRUE(records.has(c.logged));
    }
    // Only a failure of another kind gets the lookup's own text.
    EXPECT_EQ(container.read(resourceDetailsProvider(QStringLiteral("r-dropped")))->errorMessage(),
              QStringLiteral("Failed to fetch resource details for resourceId: r-dropped"));
}

TEST_F(LookupsTest, TheDisplayNameOfASource)
{
    const QString privateText = QStringLiteral("Private");
    struct Case {
        const char *name;
        QString id;
        test::CannedResponse details;
        std::optional<QString> expected;
        bool asksForDetails;
    };
    // The first two cases keep a folder named "Wrong" ready at the details route. If the lookup
    // asked there instead of using the personal id or the list of spaces, both the name and the
    // request count would give it away.
    const std::vector<Case> cases = {
        {"personal space", QString::fromLatin1(kPersonal), answer(200, folderDetails("x", "Wrong")), privateText, false},
        {"teamspace", QStringLiteral("s2"), answer(200, folderDetails("x", "Wrong")), QStringLiteral("beta"), false},
        {"folder", QStringLiteral("f1"), answer(200, folderDetails("f1", "Contracts")), QStringLiteral("Contracts"), true},
        {"document", QStringLiteral("d1"), answer(200, fileDetails("d1", "Memo.txt")), QStringLiteral("Memo.txt"), true},
        {"no details", QStringLiteral("n1"), rawAnswer(200, ""), std::nullopt, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.setResponse("GET", "/resources/{resourceId}", c.details);
        // The backend keeps its requests across the cases, so the count is compared with the one
        // taken just before.
        const int before = detailRequests();
        // An answer without details gives no name at all, which is distinct from an empty name and
        // from a failure.
        EXPECT_EQ(test::runTask(container.future(spaceNameProvider(c.id))), c.expected);
        EXPECT_EQ(detailRequests() > before, c.asksForDetails);
    }
}

TEST_F(LookupsTest, ThePersonalSpaceIsNamedInTheCurrentLanguage)
{
    // A second container on the same backend: it differs from the fixture's in its language alone,
    // so the changed text can come from nothing else.
    state::Container german{{
        shell::apiClientProvider.overrideWith([this](state::Ref) {
            return api::createTokenApiClient({backend.baseUrl(), QStringLiteral("test-agent")}, {}, QStringLiteral("token"));
        }),
        privateSpaceIdProvider.overrideWithValue(QString::fromLatin1(kPersonal)),
        textsIn(QStringLiteral("de")),
    }};
    EXPECT_EQ(test::runTask(german.future(spaceNameProvider(QString::fromLatin1(kPersonal)))), QStringLiteral("Privat"));
}

TEST_F(LookupsTest, TheDisplayNameOfAMissingSourceFailsAsNotFound)
{
    backend.setResponse("GET", "/resources/{resourceId}", rawAnswer(404, R"({"messageKey":"not_found"})"));
    // Keeps the provider alive while it is polled; otherwise a read could start the lookup again.
    auto hold = container.hold(spaceNameProvider(QStringLiteral("gone")));
    ASSERT_TRUE(test::waitUntil([this] {
        return !container.read(spaceNameProvider(QStringLiteral("gone"))).isLoading();
    }));
    // The 404 arises in the details lookup and reaches the name lookup with its kind intact, so a
    // caller can still tell a missing source from another failure.
    EXPECT_TRUE(isNotFound(container.read(spaceNameProvider(QStringLiteral("gone"))).error()));
}

TEST_F(LookupsTest, OnlyDocumentsHaveAnIndexingStatus)
{
    struct Case {
        const char *name;
        QString id;
        test::CannedResponse details;
        std::optional<Status> expected;
        bool asksForDetails;
    };
    // For the personal space and a teamspace a file in PROCESSING is ready at the details route,
    // but no status is expected and no request either. A folder does cost a request, because only
    // the answer tells that it is not a document.
    const std::vector<Case> cases = {
        {"personal space", QString::fromLatin1(kPersonal), answer(200, fileDetails("x", "x", "PROCESSING")), std::nullopt, false},
        {"teamspace", QStringLiteral("s1"), answer(200, fileDetails("x", "x", "PROCESSING")), std::nullopt, false},
        {"folder", QStringLiteral("f1"), answer(200, folderDetails("f1", "Contracts")), std::nullopt, true},
        {"document being processed", QStringLiteral("d1"), answer(200, fileDetails("d1", "a", "PROCESSING")), Status::PROCESSING, true},
        {"failed document", QStringLiteral("d2"), answer(200, fileDetails("d2", "a", "ERROR_UNSUPPORTED")), Status::ERROR_UNSUPPORTED, true},
        {"indexed document", QStringLiteral("d3"), answer(200, fileDetails("d3", "a", "INDEXED")), Status::INDEXED, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.setResponse("GET", "/resources/{resourceId}", c.details);
        const int before = detailRequests();
        EXPECT_EQ(test::runTask(container.future(fileIndexingStatusProvider(c.id))), c.expected);
        // Checked in both directions: spaces must not cause a request, while folders and documents
        // must.
        EXPECT_EQ(detailRequests() > before, c.asksForDetails);
    }
}

TEST_F(LookupsTest, AHandleHoldsTheResourceOfItsIdAndNothingForAnEmptyId)
{
    backend.setResponse("GET", "/resources/{resourceId}", answer(200, fileDetails("r1", "Memo.txt")));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The container belongs to the fixture and so outlives the engine and the view, which are
    // local to this test.
    state::Container::setForEngine(engine, &container);
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQml
import Dorvo.Knowledge.Lookups
QtObject {
    property string id: "r1"
    property ResourceDetailsHandle handle: ResourceDetailsHandle { resourceId: id }
    readonly property string name: handle.notifier ? handle.notifier.name : ""
}
)", QUrl(QStringLiteral("qrc:/test/Details.qml")));
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    // The details arrive over the network, so the name is polled; it stays empty until the answer
    // is in.
    ASSERT_TRUE(test::waitUntil([&view] { return view->property("name").toString() == QStringLiteral("Memo.txt"); }));

    view->setProperty("id", QString());
    QCoreApplication::sendPostedEvents();
    // With an empty id the binding falls back to its empty string as soon as the queued events
    // have run.
    EXPECT_EQ(view->property("name").toString(), QString());
    // Disposal may come later than the change of the binding, so it is waited for. It shows that
    // the handle gave up its hold on r1.
    EXPECT_TRUE(test::waitUntil([this] { return !container.exists(resourceDetailsProvider(QStringLiteral("r1"))); }));

    // Setting the id again after the provider was disposed of makes the handle take hold anew, and
    // the name is loaded a second time.
    view->setProperty("id", QStringLiteral("r1"));
    EXPECT_TRUE(test::waitUntil([&view] { return view->property("name").toString() == QStringLiteral("Memo.txt"); }));
}

}  // namespace
}  // namespace dorvo::knowledge
