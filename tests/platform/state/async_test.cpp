/*
 * Drives asynchronous providers and notifiers through loading, data, error, reload and disposal,
 * using short real delays on the event loop. Each test makes its own container, keeps the provider
 * alive with a hold or a subscription, and runs the loop until a task or condition is done. Load
 * counters and failure flags are global or static, so they are reset before use, and the results
 * carry the load number to show which build produced them.
 */
#include "test_notifiers.h"

#include "dorvo/test/run_task.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace dorvo::state;
using namespace dorvo::state::testing;
using namespace std::chrono_literals;

namespace {

int g_loads = 0;
bool g_failLoad = false;

QCoro::Task<int> loadNumber(Ref)
{
    // Number and failure flag are both taken before the wait, so a test that changes them
    // meanwhile affects only later loads. The third load returns 3 * 10 = 30 whenever it finishes.
    const int number = ++g_loads;
    const bool failing = g_failLoad;
    co_await QCoro::sleepFor(20ms);
    if (failing)
        throw std::runtime_error("boom");
    co_return number * 10;
}

const FutureProvider<int> numberProvider("numberProvider", &loadNumber);

/// A source of values, standing in for a platform monitor with a change signal.
class Source : public QObject {
    Q_OBJECT
public:
    int current = 1;
    // receivers() is protected in QObject, so the count has to be exposed from inside the class.
    int listeners() const { return receivers(SIGNAL(changed(int))); }
signals:
    void changed(int value);
};

// Not owned. The providers are built before any fixture exists, so they reach the current test's
// source through this pointer.
Source *g_source = nullptr;

const StreamProvider<int> streamedProvider("streamedProvider", [](Ref ref, StreamSink<int> sink) {
    // Added during the build itself, so the first read already finds data instead of loading.
    sink.add(g_source->current);
    auto connection = QObject::connect(g_source, &Source::changed, [sink](int value) {
        if (value < 0)
            sink.addError(std::make_exception_ptr(std::runtime_error("negative")));
        else
            sink.add(value);
    });
    // The connection has no context object that would end it, so it has to be cut here; otherwise
    // the source would keep calling the sink after disposal.
    ref.onDispose([connection] { QObject::disconnect(connection); });
});

const NotifierProvider<SlowNameNotifier> nameProvider("nameProvider");
const NotifierProvider<CounterNotifier> slowCounterProvider("slowCounterProvider");
const Provider<int> watchedProvider("watchedProvider", [](Ref) { return 7; });
const NotifierProvider<GatedNotifier> gatedProvider("gatedProvider");

class AsyncTest : public ::testing::Test {
protected:
    // These values outlive a single test. GatedNotifier is not reset here: the tests using it do
    // that themselves, since each needs its own delays.
    void SetUp() override
    {
        g_loads = 0;
        g_failLoad = false;
        SlowNameNotifier::fail = false;
        SlowNameNotifier::loads = 0;
        g_source = &m_source;
    }
    Source m_source;
};

using Status = AsyncValue<int>::Status;

TEST_F(AsyncTest, FutureGoesFromLoadingToData)
{
    Container container;
    std::vector<AsyncValue<int>> seen;
    // The final true reports the current state at once, which is why the first entry seen is
    // Loading.
    auto subscription = container.listen(
        numberProvider, [&](const AsyncValue<int> &value) { seen.push_back(value); }, true);
    EXPECT_TRUE(container.read(numberProvider).isLoading());
    EXPECT_FALSE(container.read(numberProvider).hasValue());
    EXPECT_THROW(container.read(numberProvider).requireValue(), NotReadyError);

    EXPECT_EQ(dorvo::test::runTask(container.future(numberProvider)), 10);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].status(), Status::Loading);
    EXPECT_EQ(seen[1], AsyncValue<int>::data(10));
}

TEST_F(AsyncTest, FutureGoesFromLoadingToError)
{
    g_failLoad = true;
    Container container;
    auto hold = container.hold(numberProvider);
    // Awaiting the future rethrows the load's exception, while reading the provider returns the
    // same failure as a value.
    EXPECT_THROW(dorvo::test::runTask(container.future(numberProvider)), std::runtime_error);
    const auto value = container.read(numberProvider);
    EXPECT_TRUE(value.hasError());
    EXPECT_FALSE(value.isLoading());
    EXPECT_EQ(value.errorMessage(), QStringLiteral("boom"));
}

TEST_F(AsyncTest, ReloadKeepsThePreviousDataAndTheLastBuildWins)
{
    Container container;
    auto hold = container.hold(numberProvider);
    EXPECT_EQ(dorvo::test::runTask(container.future(numberProvider)), 10);

    container.invalidate(numberProvider);
    const auto reloading = container.read(numberProvider);
    EXPECT_TRUE(reloading.isReloading());
    EXPECT_EQ(reloading.valueOrNull(), 10);

    // Invalidated again before the second load ends: only the third load's result counts.
    container.invalidate(numberProvider);
    // Load 2 is still sleeping when load 3 replaces it, so the future must give 30 and not 20.
    EXPECT_EQ(dorvo::test::runTask(container.future(numberProvider)), 30);
    // The condition is never true, so this waits the full 40ms, twice a load's delay. The result
    // is ignored on purpose.
    dorvo::test::waitUntil([] { return false; }, 40ms);  // let the replaced load finish too
    EXPECT_EQ(container.read(numberProvider), AsyncValue<int>::data(30)) << "a stale load must not overwrite";

    g_failLoad = true;
    container.invalidate(numberProvider);
    EXPECT_THROW(dorvo::test::runTask(container.future(numberProvider)), std::runtime_error);
    EXPECT_EQ(container.read(numberProvider).valueOrNull(), 30) << "the error keeps the earlier data";
}

TEST_F(AsyncTest, StreamProviderFollowsItsSource)
{
    Container container;
    std::vector<int> seen;
    // Without the immediate flag the initial 1 is not reported. The status check is needed because
    // requireValue() throws on an error.
    auto subscription = container.listen(streamedProvider, [&](const AsyncValue<int> &value) {
        if (value.status() == Status::Data)
            seen.push_back(value.requireValue());
    });
    EXPECT_EQ(container.read(streamedProvider), AsyncValue<int>::data(1));
    emit m_source.changed(2);
    emit m_source.changed(2);
    emit m_source.changed(3);
    EXPECT_EQ(seen, (std::vector<int>{2, 3})) << "an equal value is not announced again";

    emit m_source.changed(-1);
    const auto failed = container.read(streamedProvider);
    EXPECT_TRUE(failed.hasError());
    // The last good value stays readable next to the error, but requireValue() reports the error.
    EXPECT_EQ(failed.valueOrNull(), 3);
    EXPECT_THROW(failed.requireValue(), std::runtime_error);

    subscription.cancel();
    // Disposal waits for a turn of the event loop after the last subscription ends.
    QCoreApplication::processEvents();
    EXPECT_FALSE(container.exists(streamedProvider));
    EXPECT_EQ(m_source.listeners(), 0) << "disposal disconnects the source";
}

TEST_F(AsyncTest, AsyncNotifierLoadsFailsAndReloadsWithPreviousData)
{
    Container container;
    auto hold = container.hold(nameProvider);
    auto *notifier = container.read(nameProvider);
    EXPECT_TRUE(notifier->state().isLoading());
    EXPECT_EQ(dorvo::test::runTask(notifier->future()), QStringLiteral("name 1"));

    SlowNameNotifier::fail = true;
    container.invalidate(nameProvider);
    // Waits for the rebuild to begin, so that the checks below see the reload and not the finished
    // first build.
    dorvo::test::waitUntil([&] { return container.read(nameProvider)->state().isLoading(); });
    EXPECT_EQ(container.read(nameProvider), notifier) << "a rebuild keeps the notifier object";
    EXPECT_TRUE(notifier->state().isReloading());
    EXPECT_THROW(dorvo::test::runTask(notifier->future()), std::runtime_error);
    EXPECT_TRUE(notifier->state().hasError());
    EXPECT_EQ(notifier->state().valueOrNull(), QStringLiteral("name 1"));
}

TEST_F(AsyncTest, AViewMadeWhileTheNotifierRebuildsCanHoldItAtOnce)
{
    // A reload tells views "loading" from inside the build; a view made in answer (a placeholder
    // list) subscribes to the same provider right there. That is no cycle: it gets the notifier,
    // and the build goes on to its data.
    Container container;
    auto hold = container.hold(nameProvider);
    auto *notifier = container.read(nameProvider);
    EXPECT_EQ(dorvo::test::runTask(notifier->future()), QStringLiteral("name 1"));

    Subscription late;
    QStringList heard;
    QString error;
    QObject::connect(notifier, &SlowNameNotifier::stateChanged, notifier, [&] {
        // Subscribes once, at the first loading state; later changes find the subscription active
        // and return.
        if (!notifier->state().isLoading() || late.active())
            return;
        // Qt does not support exceptions leaving a slot, so the message is kept and checked
        // outside.
        try {
            late = container.listen(
                nameProvider, [&](SlowNameNotifier *const &n) { heard << n->name(); }, true);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    });
    container.invalidate(nameProvider);
    // Either outcome ends the wait, so a refused subscription shows its message instead of a
    // timeout.
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return late.active() || !error.isEmpty(); }));
    EXPECT_EQ(error.toStdString(), "");
    EXPECT_EQ(heard, QStringList{QStringLiteral("name 1")}) << "told at once, with the data kept while loading";
    EXPECT_EQ(container.read(nameProvider), notifier);
    EXPECT_EQ(dorvo::test::runTask(notifier->future()), QStringLiteral("name 2"));
    // Only the last entry is checked, which leaves open how many notices came in between.
    EXPECT_EQ(heard.last(), QStringLiteral("name 2"));
}

TEST_F(AsyncTest, AStaleLoadCannotActOnTheBuildThatReplacedIt)
{
    // The first load outlasts the second: it resumes while the second build is current.
    GatedNotifier::reset({60ms, 10ms}, watchedProvider);
    Container container;
    auto hold = container.hold(gatedProvider);
    auto *notifier = container.read(gatedProvider);
    // Load 1 is still in its 60ms wait here, so load 2 with 10ms starts later but ends first.
    notifier->invalidate();
    ASSERT_TRUE(dorvo::test::waitUntil([] { return GatedNotifier::loads == 2; }));
    EXPECT_EQ(dorvo::test::runTask(notifier->future()), 207);

    ASSERT_TRUE(dorvo::test::waitUntil([] { return GatedNotifier::refusals > 0; }));
    // Extra time in which a third refusal or a late overwrite would show up.
    dorvo::test::waitUntil([] { return false; }, 20ms);
    EXPECT_EQ(GatedNotifier::refusals, 2) << "the stale load's ref refuses watch and onDispose";
    EXPECT_EQ(notifier->state(), AsyncValue<int>::data(207)) << "its result does not overwrite the new build";
    EXPECT_EQ(container.acquire(watchedProvider)->listenerCount(), 1u) << "only the current build watches";

    // Ending the current build runs its own disposer, and only that one.
    GatedNotifier::delays.push_back(0ms);
    notifier->invalidate();
    ASSERT_TRUE(dorvo::test::waitUntil([] { return GatedNotifier::loads == 3; }));
    // Build 1 is missing because its late onDispose was refused, and build 3 is still current.
    EXPECT_EQ(GatedNotifier::disposed, (std::vector<int>{2}));
}

TEST_F(AsyncTest, ALoadOfADisposedNotifierTouchesNothing)
{
    GatedNotifier::reset({30ms}, watchedProvider);
    Container container;
    auto hold = container.hold(gatedProvider);
    // The token can still be asked after the notifier is gone, when the pointer itself must not be
    // used.
    const AliveToken alive = container.read(gatedProvider)->aliveToken();
    hold.cancel();
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !alive.alive(); }));
    // The load goes on after disposal and meets both refusals when it resumes. Checking sooner
    // would prove nothing, as it would not yet have tried to watch.
    ASSERT_TRUE(dorvo::test::waitUntil([] { return GatedNotifier::refusals == 2; }));
    EXPECT_FALSE(container.exists(watchedProvider)) << "the disposed build watched nothing";
    EXPECT_TRUE(GatedNotifier::disposed.empty());
}

TEST_F(AsyncTest, AnOperationOfADisposedNotifierIsAbandoned)
{
    Container container;
    auto hold = container.hold(slowCounterProvider);
    auto *counter = container.read(slowCounterProvider);
    int abandoned = 0;
    const AliveToken alive = counter->aliveToken();
    // The operation is in its 30ms wait when the hold is released, so the counter is disposed
    // before it resumes.
    auto operation = counter->slowIncrement(30ms, &abandoned);
    hold.cancel();
    QCoreApplication::processEvents();
    EXPECT_FALSE(alive.alive()) << "disposed on the turn after its last holder let go";
    // It ends without an exception; the counter passed in is the only sign that the work was
    // dropped.
    dorvo::test::runTask(std::move(operation));
    EXPECT_EQ(abandoned, 1);
}

TEST_F(AsyncTest, AwaitingADisposedNotifierThrows)
{
    Container container;
    auto hold = container.hold(nameProvider);
    // Taken while the notifier is alive; no events run before runTask, so disposal happens with
    // this task already waiting. It must then end with an error rather than wait for a result that
    // cannot come.
    auto waiting = container.read(nameProvider)->future();
    hold.cancel();
    EXPECT_THROW(dorvo::test::runTask(std::move(waiting)), DisposedError);
}

}  // namespace

#include "async_test.moc"
