/*
 * Checks the knowledge history: its value type, the personal space id it falls back on, and the
 * notifier that keeps history and router location in step. Control runs both ways: a move through
 * the notifier changes the history and sends the router there, while a location set by other code
 * is reported back and recorded. The router's report arrives through queued events, so the tests
 * flush them before looking at the settled state. Most of the notifier tests build a KbFixture,
 * seed a history and compare the resulting list and index.
 */
#include "kb_state_printer.h"

#include <dorvo/knowledge/kb_navigation.h>
#include <dorvo/knowledge/private_space.h>
#include <dorvo/shell/session/critical_error.h>
#include <dorvo/router/router_provider.h>
#include <dorvo/state/container.h>
#include <dorvo/state/errors.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace dorvo;
using namespace dorvo::knowledge;

namespace {

const QString kPersonal = QStringLiteral("P");

// Delivers the events posted so far without entering an event loop, so a test decides when queued
// reports arrive.
void runQueued() { QCoreApplication::sendPostedEvents(); }

// A container whose router knows the knowledge route (with its file child) and a chat page,
// and whose personal space is "P".
struct KbFixture {
    // The default location lies outside the knowledge route, so the history starts empty and
    // seed() fully determines it.
    explicit KbFixture(const QString &initialLocation = QStringLiteral("/chat"))
    {
        router::RouterConfig config;
        config.initialLocation = initialLocation;
        config.routes = {
            router::Route{.name = QStringLiteral("chat"), .path = QStringLiteral("/chat")},
            router::Route{.name = QStringLiteral("knowledge"), .path = QStringLiteral("/knowledge"),
                          .routes = {router::Route{.name = QStringLiteral("file"), .path = QStringLiteral("file/:fileId")}}},
        };
        router = std::make_shared<router::Router>(std::move(config));
        // The container shares ownership of the same router the tests drive directly, so both see
        // one location.
        container = std::make_unique<state::Container>(std::vector<state::Override>{
            router::routerProvider.overrideWithValue(router), privateSpaceIdProvider.overrideWithValue(kPersonal)});
        runQueued();
    }

    // Reads the provider on every call, so no test has to keep a reference across a rebuild.
    KbNavigationNotifier &nav() { return *container->read(kbNavigationProvider); }

    // Opens the ids in order, then goes back `backs` times; every queued call runs in between.
    void seed(const QStringList &ids, int backs)
    {
        // Flushing after each move lets its report arrive before the next one starts. For example,
        // seed({A, B, C}, 2) opens up to index 2 and goes back twice, leaving [A, B, C] at index
        // 0.
        for (const QString &id : ids) {
            nav().openFolder(id);
            runQueued();
        }
        for (int i = 0; i < backs; ++i) {
            nav().goBack();
            runQueued();
        }
    }

    std::shared_ptr<router::Router> router;
    // Declared after the router, so it is destroyed first.
    std::unique_ptr<state::Container> container;
};

QStringList ids(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *id : list)
        out.append(QString::fromUtf8(id));
    return out;
}

TEST(KbRoutingStateTest, TextFormPositionAndDirections)
{
    const KbRoutingState empty;
    EXPECT_EQ(empty.toString(), QStringLiteral("KbRoutingState(history: [], currentIndex: -1)"));
    // An index of -1 stands for no position, which reads as no current id.
    EXPECT_EQ(empty.currentId(), std::nullopt);
    EXPECT_FALSE(empty.canGoBack());
    EXPECT_FALSE(empty.canGoForward());

    const KbRoutingState middle{ids({"A", "B", "C"}), 1};
    EXPECT_EQ(middle.toString(), QStringLiteral("KbRoutingState(history: [A, B, C], currentIndex: 1)"));
    EXPECT_EQ(middle.currentId(), QStringLiteral("B"));
    EXPECT_TRUE(middle.canGoBack());
    EXPECT_TRUE(middle.canGoForward());
    // An index past the end gives no id instead of reading outside the list: here 3 in a list of
    // one.
    EXPECT_EQ(KbRoutingState(ids({"A"}), 3).currentId(), std::nullopt);
    // Equality covers the position too, so two equal histories at index 1 and index 2 differ.
    EXPECT_NE(middle, KbRoutingState(ids({"A", "B", "C"}), 2));
}

TEST(KbRoutingStateTest, KnowledgeLocationEncodesTheId)
{
    EXPECT_EQ(knowledgeLocation({}), QStringLiteral("/knowledge"));
    EXPECT_EQ(knowledgeLocation({QStringLiteral("f1")}), QStringLiteral("/knowledge?id=f1"));
    // The id is encoded as a query value: the space becomes +, the slash %2F and the ampersand
    // %26. An unencoded ampersand would end the id after "a b/c".
    EXPECT_EQ(knowledgeLocation({QStringLiteral("a b/c&d")}), QStringLiteral("/knowledge?id=a+b%2Fc%26d"));
}

// Builds a complete space in which only the id varies, so two results differ in nothing but what
// the id provider reads.
api::SpaceDto spaceWithId(const std::string &id)
{
    return api::SpaceDto::create([&id](api::SpaceDtoBuilder &b) {
        const api::OwnerUserDto owner = api::OwnerUserDto::create([](api::OwnerUserDtoBuilder &o) {
            o.setUser(api::UserDto::create([](api::UserDtoBuilder &u) {
                 u.setId("u1")
                     .setEmail("u@example.invalid")
                     .setFirstName("U")
                     .setLastName("One")
                     .setIsActive(true)
                     .setRole(api::UserRole::USER)
                     .setAccessibleSpaces(std::vector<api::SpaceLightDto>{})
                     .setGroups(std::vector<api::GroupLightDto>{});
             })).setType("USER");
        });
        b.setId(id)
            .setName("Private")
            .setScope(api::SpaceScope::PRIVATE)
            .setMyPermission(api::AccessPermission::EDIT)
            .setOwner(api::OwnerResponseDto::of(owner))
            .setAccessPermissions(api::AccessPermissionDto::create([](api::AccessPermissionDtoBuilder &p) {
                p.setGroups(std::vector<api::GroupAccessPermissionDto>{})
                    .setUsers(std::vector<api::UserAccessPermissionDto>{})
                    .setCompany(api::AccessPermission::NONE);
            }));
    });
}

// A personal space that is there from the start (the session loads it after sign-in).
class LoadedPersonalSpace : public shell::PersonalSpaceNotifier {
public:
    // Makes setState reachable from the test, which uses it to play a change of the personal
    // space.
    void replace(std::optional<api::SpaceDto> space) { setState(std::move(space)); }

protected:
    std::optional<api::SpaceDto> build() override { return spaceWithId("space-1"); }
};

TEST(PrivateSpaceIdTest, FollowsThePersonalSpacesIdAndFailsWithoutIt)
{
    state::Container unknown;
    // Without a personal space the read throws; no empty id is handed out that could pass for a
    // real one.
    EXPECT_THROW(unknown.read(privateSpaceIdProvider), state::StateError);

    state::Container known({shell::personalSpaceProvider.overrideWith([](state::Ref) {
        return std::make_unique<LoadedPersonalSpace>();
    })});
    QStringList seen;
    auto subscription = known.listen(privateSpaceIdProvider, [&seen](const QString &id) { seen.append(id); }, true);
    // The cast holds because the override above creates exactly this type.
    auto *space = static_cast<LoadedPersonalSpace *>(known.read(shell::personalSpaceProvider));
    space->replace(spaceWithId("space-1").rebuild([](api::SpaceDtoBuilder &b) { b.setName("Renamed"); }));
    space->replace(spaceWithId("space-2"));
    QCoreApplication::sendPostedEvents();
    // A space with the id space-1 is set twice, first as built and then renamed, yet its id is
    // reported once. Listeners hear of a changed id, not of a changed space.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("space-1"), QStringLiteral("space-2")}));
}

TEST(KbNavigationTest, FirstStateComesFromTheRoutersLocation)
{
    struct Case {
        QString location;
        QStringList history;
        int index;
    };
    // A plain knowledge location starts at the personal space. A chat page gives no entry, and
    // neither does a file below the knowledge route, although its path begins the same way.
    const Case cases[] = {
        {QStringLiteral("/knowledge?id=X"), ids({"X"}), 0},
        {QStringLiteral("/knowledge"), ids({"P"}), 0},
        {QStringLiteral("/chat"), {}, -1},
        {QStringLiteral("/knowledge/file/f1"), {}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        KbFixture fixture(c.location);
        EXPECT_EQ(fixture.nav().state(), KbRoutingState(c.history, c.index));
    }
}

TEST(KbNavigationTest, MovesRecordTheHistoryAndGoToTheirLocation)
{
    using Act = std::function<void(KbFixture &)>;
    // One move: the fixture is seeded with `opened` and `backs`, `act` runs, and history, index
    // and location are compared afterwards.
    struct Case {
        const char *name;
        QStringList opened;
        int backs;
        Act act;
        QStringList history;
        int index;
        QString location;  // empty: no navigation at all
    };
    const auto open = [](const char *id) { return [id](KbFixture &f) { f.nav().openFolder(QString::fromUtf8(id)); }; };
    // The inner lambda copies its arguments, since it runs long after this call has returned. By
    // default there is no fallback and navigation is allowed.
    const auto remove = [](QStringList removed, std::optional<QString> fallback = std::nullopt, bool navigate = true) {
        return [=](KbFixture &f) { f.nav().removeFromHistory(removed, fallback, navigate); };
    };
    // Two cases traced: in [A, B, C] after two steps back the position is 0, so opening D cuts B
    // and C and gives [A, D] at 1. In [A, B, A] at 2, removing B would leave A next to A, so the
    // two merge into [A] at 0, and as A is still shown the router is not moved.
    const Case cases[] = {
        {"opening drops the forward entries", ids({"A", "B", "C"}), 2, open("D"), ids({"A", "D"}), 1,
         QStringLiteral("/knowledge?id=D")},
        {"opening the entry shown only goes there", ids({"A", "B", "C"}), 2, open("A"), ids({"A", "B", "C"}), 0,
         QStringLiteral("/knowledge?id=A")},
        {"opening without id records the personal space", ids({"A"}), 0,
         [](KbFixture &f) { f.nav().openFolder(std::nullopt); }, ids({"A", "P"}), 1, QStringLiteral("/knowledge")},
        {"removing merges the neighbours it leaves", ids({"A", "B", "A"}), 0, remove(ids({"B"})), ids({"A"}), 0, {}},
        {"removing others keeps the folder shown", ids({"A", "B", "C"}), 1, remove(ids({"A"})), ids({"B", "C"}), 0, {}},
        {"removing nothing changes nothing", ids({"A", "B"}), 0, remove({}), ids({"A", "B"}), 1, {}},
        {"removing the shown entry shows the last", ids({"A", "B", "C"}), 0, remove(ids({"C"})), ids({"A", "B"}), 1,
         QStringLiteral("/knowledge?id=B")},
        {"removing the shown entry opens the fallback", ids({"A", "B", "C"}), 0, remove(ids({"C"}), QStringLiteral("F")),
         ids({"A", "B", "F"}), 2, QStringLiteral("/knowledge?id=F")},
        {"a fallback to the parent never leaves the deleted entry", ids({"A", "B", "C"}), 0,
         remove(ids({"C"}), QStringLiteral("B")), ids({"A", "B"}), 1, QStringLiteral("/knowledge?id=B")},
        {"removing every entry roots on the personal space", ids({"A", "B", "C"}), 0, remove(ids({"A", "B", "C"})),
         ids({"P"}), 0, QStringLiteral("/knowledge")},
        {"removing every entry without navigating", ids({"A", "B"}), 0, remove(ids({"A", "B"}), std::nullopt, false),
         ids({"P"}), 0, {}},
        {"back at the first entry does nothing", ids({"A", "B"}), 1, [](KbFixture &f) { f.nav().goBack(); },
         ids({"A", "B"}), 0, {}},
        {"forward at the last entry does nothing", ids({"A", "B"}), 0, [](KbFixture &f) { f.nav().goForward(); },
         ids({"A", "B"}), 1, {}},
        {"back goes to the previous entry", ids({"A", "B", "C"}), 0, [](KbFixture &f) { f.nav().goBack(); },
         ids({"A", "B", "C"}), 1, QStringLiteral("/knowledge?id=B")},
        {"forward goes to the next entry", ids({"A", "B", "C"}), 2, [](KbFixture &f) { f.nav().goForward(); },
         ids({"A", "B", "C"}), 1, QStringLiteral("/knowledge?id=B")},
        {"back to the personal space names it", ids({"P", "A"}), 0, [](KbFixture &f) { f.nav().goBack(); },
         ids({"P", "A"}), 0, QStringLiteral("/knowledge?id=P")},
        {"showing the current entry lets the router report it", ids({"A", "B", "A"}), 2,
         [](KbFixture &f) {
             f.router->go(QStringLiteral("/chat"));
             // showCurrent() leaves the recording to the router's report, and a reported id is
             // looked up from the end. The position was 0 in [A, B, A], so it becomes 2, the last
             // A.
             f.nav().showCurrent();
         },
         ids({"A", "B", "A"}), 2, QStringLiteral("/knowledge?id=A")},
        {"showing the personal space addresses it without id", ids({"P", "A"}), 1,
         [](KbFixture &f) {
             f.router->go(QStringLiteral("/chat"));
             // The personal space is addressed here without an id, unlike goBack() in the case
             // above, which ends at id=P.
             f.nav().showCurrent();
         },
         ids({"P", "A"}), 0, QStringLiteral("/knowledge")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case keeps one history from leaking into the next.
        KbFixture fixture;
        fixture.seed(c.opened, c.backs);
        const QString before = fixture.router->location();
        // The spy is attached after seeding, so it counts the navigations of the act alone.
        QSignalSpy navigations(fixture.router.get(), &router::Router::stackChanged);
        c.act(fixture);
        runQueued();
        EXPECT_EQ(fixture.nav().state(), KbRoutingState(c.history, c.index));
        if (c.location.isEmpty()) {
            // The location by itself would not reveal a navigation to the place already shown, so
            // the signal count is checked as well.
            EXPECT_EQ(navigations.count(), 0);
            EXPECT_EQ(fixture.router->location(), before);
        } else {
            // The exact count is left open, as some acts navigate more than once: the showing
            // cases go to the chat page first.
            EXPECT_GT(navigations.count(), 0);
            EXPECT_EQ(fixture.router->location(), c.location);
        }
        // The mark must be gone once the queue has run, also after acts that did not navigate;
        // otherwise a later foreign location would be taken for an own move.
        EXPECT_FALSE(fixture.nav().isNavigating());
    }
}

TEST(KbNavigationTest, LocationsFromElsewhereAreFollowed)
{
    KbFixture fixture;
    // Flushes after the navigation, so that successive locations are reported one by one.
    auto go = [&](const QString &location) {
        fixture.router->go(location);
        runQueued();
    };
    go(QStringLiteral("/knowledge"));
    EXPECT_EQ(fixture.nav().state(), KbRoutingState(ids({"P"}), 0));
    go(QStringLiteral("/knowledge?id=A"));
    go(QStringLiteral("/knowledge?id=B"));
    go(QStringLiteral("/knowledge?id=A"));
    // The second visit to A finds the existing entry and moves the position from 2 back to 1
    // instead of appending another A.
    EXPECT_EQ(fixture.nav().state(), KbRoutingState(ids({"P", "A", "B"}), 1));

    // Other routes leave the history alone; an empty id means the personal space.
    go(QStringLiteral("/chat"));
    go(QStringLiteral("/knowledge/file/f1"));
    EXPECT_EQ(fixture.nav().state(), KbRoutingState(ids({"P", "A", "B"}), 1));
    go(QStringLiteral("/knowledge?id="));
    EXPECT_EQ(fixture.nav().state(), KbRoutingState(ids({"P", "A", "B"}), 0));

    // A new id goes after the last entry; the forward entries remain.
    go(QStringLiteral("/knowledge?id=X"));
    // The position was 0, so openFolder() would have cut A and B and given [P, X]. A followed
    // location is appended instead, which gives index 3.
    EXPECT_EQ(fixture.nav().state(), KbRoutingState(ids({"P", "A", "B", "X"}), 3));
}

TEST(KbNavigationTest, OwnMovesAreNotFollowedASecondTime)
{
    // In [A, B, A] a second record of a move to A would put the position on the last A.
    KbFixture fixture;
    // One step back from the last A puts the position on B, with an A on either side.
    fixture.seed(ids({"A", "B", "A"}), 1);
    ASSERT_EQ(fixture.nav().state(), KbRoutingState(ids({"A", "B", "A"}), 1));

    fixture.nav().goBack();
    // Between the move and the flush the router has already changed its location, but its report
    // is still queued; the flag covers that gap.
    EXPECT_TRUE(fixture.nav().isNavigating());
    EXPECT_EQ(fixture.router->location(), QStringLiteral("/knowledge?id=A"));
    runQueued();
    EXPECT_FALSE(fixture.nav().isNavigating());
    EXPECT_EQ(fixture.nav().state(), KbRoutingState(ids({"A", "B", "A"}), 0));

    // Two moves in one turn: both reports still find the move is the notifier's own.
    fixture.nav().goForward();
    // Forward leads from 0 to B at 1 and back leads to A at 0. If the flag were cleared by the
    // first report, the second would count as foreign and move the position to 2.
    fixture.nav().goBack();
    runQueued();
    EXPECT_EQ(fixture.nav().state(), KbRoutingState(ids({"A", "B", "A"}), 0));
    EXPECT_FALSE(fixture.nav().isNavigating());

    // The same move made by someone else is followed to the last A.
    fixture.router->go(QStringLiteral("/chat"));
    // The detour over the chat page makes this a real change of location, since the router already
    // stood at id=A.
    fixture.router->go(QStringLiteral("/knowledge?id=A"));
    runQueued();
    EXPECT_EQ(fixture.nav().state(), KbRoutingState(ids({"A", "B", "A"}), 2));
}

TEST(KbNavigationTest, RebuildingStartsAfreshFromTheLocation)
{
    KbFixture fixture;
    fixture.seed(ids({"A", "B"}), 0);
    // Seeding left the router at id=B, and invalidating does not move it. The rebuilt state
    // therefore holds B alone, and A is forgotten.
    fixture.nav().invalidate();
    EXPECT_EQ(fixture.nav().state(), KbRoutingState(ids({"B"}), 0));
    // The rebuilt notifier still follows the router, once.
    fixture.router->go(QStringLiteral("/knowledge?id=C"));
    runQueued();
    EXPECT_EQ(fixture.nav().state(), KbRoutingState(ids({"B", "C"}), 1));
}

}  // namespace
