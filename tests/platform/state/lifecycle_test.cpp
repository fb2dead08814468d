/*
 * Checks when the container builds, keeps, rebuilds and disposes providers. The providers below
 * leave traces: several builders increment g_builds and some dispose callbacks append to g_log,
 * and the tests compare these with the values they read. The fixture clears both before a test, so
 * expected counts start from zero. Time moves on through nextTurn(): disposal of a released
 * provider is expected after it, not before.
 */
#include "test_notifiers.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace dorvo::state;
using namespace dorvo::state::testing;

namespace {

int g_builds = 0;
QStringList g_log;

// One turn of the event loop: what "after the current turn" waits for.
void nextTurn()
{
    QCoreApplication::processEvents();
    // The second pass gives work queued during the first one a chance to run before the test looks
    // at the result.
    QCoreApplication::processEvents();
}

const Provider<int> countedProvider("countedProvider", [](Ref ref) {
    ref.onDispose([] { g_log << QStringLiteral("disposed"); });
    // The value is the build number, so a read tells a stored value from a new build.
    return ++g_builds;
});

const Provider<int> keptProvider("keptProvider", [](Ref) { return ++g_builds; }, Lifetime::KeepAlive);

const ProviderFamily<QString, QString> itemFamily("itemFamily", [](Ref ref, const QString &key) {
    ++g_builds;
    // `key` is a reference parameter and the callback runs after the builder has returned, so it
    // keeps a copy.
    ref.onDispose([key] { g_log << QStringLiteral("disposed ") + key; });
    return key.toUpper();
});

const NotifierProvider<CounterNotifier> counterProvider("counterProvider");

// Watches the whole counter: rebuilt on every change of its state.
const Provider<int> doubledProvider("doubledProvider", [](Ref ref) {
    const int count = ref.watch(counterProvider)->count();
    g_log << QStringLiteral("build %1").arg(count);
    // Captures this build's count, so the entry names the value being replaced: "dispose 0" comes
    // from the build that saw 0.
    ref.onDispose([count] { g_log << QStringLiteral("dispose %1").arg(count); });
    return count * 2;
});

// Watches one part of the counter only.
const Provider<bool> bigProvider("bigProvider", [](Ref ref) {
    ++g_builds;
    return ref.watch(counterProvider, [](CounterNotifier *counter) { return counter->count() > 10; });
});

// A change from 5 to 7 recomputes this but yields 1 again, which lets a test see whether an equal
// result stops here.
const Provider<int> parityProvider("parityProvider", [](Ref ref) { return ref.watch(counterProvider)->count() % 2; });
const Provider<QString> parityTextProvider("parityTextProvider", [](Ref ref) {
    ++g_builds;
    return ref.watch(parityProvider) == 0 ? QStringLiteral("even") : QStringLiteral("odd");
});

// pongProvider's builder names pingProvider before its definition. The builders run on a read, so
// the cycle is met there and not during static initialisation.
extern const Provider<int> pingProvider;
const Provider<int> pongProvider("pongProvider", [](Ref ref) { return ref.watch(pingProvider) + 1; });
const Provider<int> pingProvider("pingProvider", [](Ref ref) { return ref.watch(pongProvider) + 1; });

// Looked up when a build runs, so changing it does nothing to a result already stored. SetUp()
// leaves it alone; the test that clears it sets it back.
bool g_fail = true;
const Provider<int> flakyProvider("flakyProvider", [](Ref) {
    if (g_fail)
        throw std::runtime_error("flaky build failed");
    return 42;
});

struct Page {
    QString folder;
    int number = 0;
    bool operator==(const Page &) const = default;
};
// Hashes the same two fields that the defaulted == compares, so equal pages hash alike. It sits in
// Page's namespace so that argument-dependent lookup finds it.
size_t qHash(const Page &page, size_t seed = 0) { return qHashMulti(seed, page.folder, page.number); }

const ProviderFamily<QString, Page> pageFamily("pageFamily", [](Ref, const Page &page) {
    ++g_builds;
    return page.folder + QString::number(page.number);
});

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_builds = 0;
        g_log.clear();
        CounterNotifier::builds = 0;
    }
};

TEST_F(LifecycleTest, CreatesProvidersLazilyAndOnce)
{
    Container container;
    EXPECT_FALSE(container.exists(keptProvider));
    EXPECT_EQ(g_builds, 0);
    EXPECT_EQ(container.read(keptProvider), 1);
    EXPECT_EQ(container.read(keptProvider), 1);
    nextTurn();
    EXPECT_TRUE(container.exists(keptProvider)) << "a keep-alive provider outlives its readers";
    EXPECT_EQ(g_builds, 1);
}

TEST_F(LifecycleTest, DisposesAfterTheLastHolderOnTheNextTurn)
{
    Container container;
    auto first = container.hold(itemFamily("a"));
    auto second = container.hold(itemFamily("a"));
    EXPECT_EQ(container.read(itemFamily("a")), QStringLiteral("A"));
    first.cancel();
    nextTurn();
    EXPECT_TRUE(container.exists(itemFamily("a"))) << "one holder is left";
    second.cancel();
    EXPECT_TRUE(container.exists(itemFamily("a"))) << "disposal waits for the turn to end";
    nextTurn();
    EXPECT_FALSE(container.exists(itemFamily("a")));
    EXPECT_EQ(g_log, QStringList{QStringLiteral("disposed a")});
}

TEST_F(LifecycleTest, ReadThenHoldInTheSameTurnDoesNotRecreate)
{
    Container container;
    container.read(countedProvider);
    auto hold = container.hold(countedProvider);
    nextTurn();
    EXPECT_TRUE(container.exists(countedProvider));
    EXPECT_EQ(g_builds, 1);

    // A read alone is disposed after the turn, and the next read builds anew.
    Container other;
    other.read(countedProvider);
    nextTurn();
    EXPECT_FALSE(other.exists(countedProvider));
    // g_builds is shared by both containers: the first made build 1, this one made build 2 and,
    // after the disposal, makes build 3.
    EXPECT_EQ(other.read(countedProvider), 3);
}

TEST_F(LifecycleTest, DependenciesLiveWhileTheirDependentIsHeld)
{
    Container container;
    auto hold = container.hold(doubledProvider);
    nextTurn();
    EXPECT_TRUE(container.exists(counterProvider)) << "held through the dependent";
    hold.cancel();
    nextTurn();
    EXPECT_FALSE(container.exists(doubledProvider));
    EXPECT_FALSE(container.exists(counterProvider)) << "released with the dependent";
}

TEST_F(LifecycleTest, RebuildsOnAWatchedChangeAfterTheOldBuildsDisposeCallbacks)
{
    Container container;
    int heard = -1;
    auto subscription = container.listen(doubledProvider, [&](const int &value) { heard = value; });
    EXPECT_EQ(container.read(doubledProvider), 0);
    container.read(counterProvider)->set(3);
    // No turn has run since set(3), so the read itself must dispose the old build and run the new
    // one; 3 * 2 gives 6, which the listener hears as well.
    EXPECT_EQ(container.read(doubledProvider), 6) << "a read rebuilds a stale provider at once";
    EXPECT_EQ(g_log, (QStringList{QStringLiteral("build 0"), QStringLiteral("dispose 0"), QStringLiteral("build 3")}));
    EXPECT_EQ(heard, 6);

    container.read(counterProvider)->set(4);
    nextTurn();
    EXPECT_EQ(heard, 8) << "a held provider rebuilds on the next turn without being read";
}

TEST_F(LifecycleTest, AnnouncesOnlyRealChanges)
{
    Container container;
    auto hold = container.hold(counterProvider);
    auto *counter = container.read(counterProvider);
    QSignalSpy countSpy(counter, &CounterNotifier::countChanged);
    QSignalSpy stateSpy(counter, &NotifierBase::stateChanged);
    int heard = 0;
    auto subscription = container.listen(counterProvider, [&](CounterNotifier *const &) { ++heard; });

    counter->set(5);
    // Setting 5 again leaves the state equal, so neither the signals nor the listener fire for it.
    counter->set(5);
    EXPECT_EQ(countSpy.count(), 1);
    EXPECT_EQ(stateSpy.count(), 1);
    EXPECT_EQ(heard, 1);

    // A dependent whose value comes out equal wakes nobody downstream.
    EXPECT_EQ(container.read(parityTextProvider), QStringLiteral("odd"));
    auto textHold = container.hold(parityTextProvider);
    // Clears the build made by the read above, so that what follows counts rebuilds alone.
    g_builds = 0;
    counter->set(7);
    nextTurn();
    EXPECT_EQ(container.read(parityTextProvider), QStringLiteral("odd"));
    EXPECT_EQ(g_builds, 0) << "parity stayed odd, so its dependent was not rebuilt";
    counter->set(8);
    nextTurn();
    EXPECT_EQ(container.read(parityTextProvider), QStringLiteral("even"));
    EXPECT_EQ(g_builds, 1);
}

TEST_F(LifecycleTest, SelectWakesOnlyForTheSelectedPart)
{
    Container container;
    auto hold = container.hold(bigProvider);
    auto *counter = container.read(counterProvider);
    EXPECT_FALSE(container.read(bigProvider));
    counter->set(1);
    // The selected result is false for 0, 1 and 2, so the one build from the start must still
    // stand; 11 turns it true and causes the second.
    counter->set(2);
    nextTurn();
    EXPECT_EQ(g_builds, 1);
    counter->set(11);
    nextTurn();
    EXPECT_TRUE(container.read(bigProvider));
    EXPECT_EQ(g_builds, 2);
}

TEST_F(LifecycleTest, ReportsACircularDependencyByName)
{
    Container container;
    try {
        // Building ping watches pong, which watches ping while that is still being built; the
        // error text must give this path from the provider first read.
        container.read(pingProvider);
        FAIL() << "expected a circular dependency error";
    } catch (const CircularDependencyError &error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("pingProvider -> pongProvider -> pingProvider"), std::string::npos) << text;
    }
    // The ping and pong builders don't touch g_builds, so the first keptProvider build after the
    // error gives 1.
    EXPECT_EQ(container.read(keptProvider), 1) << "the container keeps working";
}

TEST_F(LifecycleTest, AFailedBuildThrowsOnReadAndRecoversWhenRebuilt)
{
    Container container;
    auto hold = container.hold(flakyProvider);
    EXPECT_THROW(container.read(flakyProvider), std::runtime_error);
    g_fail = false;
    container.invalidate(flakyProvider);
    EXPECT_EQ(container.read(flakyProvider), 42);
    g_fail = true;
}

TEST_F(LifecycleTest, FamiliesAreKeyedBySmallRecords)
{
    Container container;
    auto a = container.hold(pageFamily(Page{QStringLiteral("f"), 1}));
    EXPECT_EQ(container.read(pageFamily(Page{QStringLiteral("f"), 1})), QStringLiteral("f1"));
    EXPECT_EQ(container.read(pageFamily(Page{QStringLiteral("f"), 2})), QStringLiteral("f2"));
    EXPECT_EQ(container.read(pageFamily(Page{QStringLiteral("f"), 1})), QStringLiteral("f1"));
    EXPECT_EQ(g_builds, 2);
    EXPECT_EQ(pageFamily(Page{QStringLiteral("f"), 2}).name(), QStringLiteral("pageFamily(…)"));
    EXPECT_EQ(itemFamily(QStringLiteral("k")).name(), QStringLiteral("itemFamily(k)"));

    container.invalidate(pageFamily);
    // Only page 1 is read after the invalidation, so the count goes from 2 to 3, not 4.
    EXPECT_EQ(container.read(pageFamily(Page{QStringLiteral("f"), 1})), QStringLiteral("f1"));
    EXPECT_EQ(g_builds, 3) << "invalidating the family rebuilds its live members";
}

}  // namespace
