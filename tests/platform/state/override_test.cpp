/*
 * Checks that a container's overrides replace a provider's value or builder for that container
 * only. The real providers and families at the top give known results, and the tests read them
 * through containers built with and without overrides. An override also shows through providers
 * that watch the overridden one, as endpointProvider watches baseUrlProvider.
 */
#include "test_notifiers.h"

#include "dorvo/test/run_task.h"

#include <gtest/gtest.h>

using namespace dorvo::state;
using namespace dorvo::state::testing;

namespace {

const Provider<QString> baseUrlProvider("baseUrlProvider", [](Ref) { return QStringLiteral("https://real"); });
const Provider<QString> endpointProvider("endpointProvider",
                                         [](Ref ref) { return ref.watch(baseUrlProvider) + QStringLiteral("/chat"); });
const ProviderFamily<QString, int> titleFamily("titleFamily", [](Ref, const int &id) { return QString::number(id); });
const FutureProvider<int> seatsProvider("seatsProvider", [](Ref) -> QCoro::Task<int> { co_return 1; });
const NotifierProvider<CounterNotifier> overriddenCounterProvider("counterProvider");
const NotifierProviderFamily<CounterNotifier, QString> counterFamily("counterFamily");

/// A fake notifier that starts at 99 instead of 0.
class StartsHigh : public CounterNotifier {
protected:
    // Replaces the base build(), so the state starts at 99 and CounterNotifier::builds is not
    // incremented.
    int build() override { return 99; }
};

TEST(OverrideTest, ValueAndBuilderOverridesReachDependents)
{
    Container real;
    Container withValue({baseUrlProvider.overrideWithValue(QStringLiteral("http://127.0.0.1:1"))});
    Container withBuilder({baseUrlProvider.overrideWith([](Ref) { return QStringLiteral("http://fake"); })});
    // endpointProvider itself is not overridden; it appends /chat to whatever baseUrlProvider
    // gives in the same container.
    EXPECT_EQ(real.read(endpointProvider), QStringLiteral("https://real/chat"));
    EXPECT_EQ(withValue.read(endpointProvider), QStringLiteral("http://127.0.0.1:1/chat"));
    EXPECT_EQ(withBuilder.read(endpointProvider), QStringLiteral("http://fake/chat"));
}

TEST(OverrideTest, FamilyOverridesCoverAllMembersOrOne)
{
    Container whole({titleFamily.overrideWith([](Ref, const int &id) { return QStringLiteral("fake %1").arg(id); })});
    EXPECT_EQ(whole.read(titleFamily(3)), QStringLiteral("fake 3"));
    EXPECT_EQ(whole.read(titleFamily(4)), QStringLiteral("fake 4"));

    Container one({titleFamily(3).overrideWithValue(QStringLiteral("three"))});
    EXPECT_EQ(one.read(titleFamily(3)), QStringLiteral("three"));
    // Overriding the member for 3 leaves 4 with the family's own builder.
    EXPECT_EQ(one.read(titleFamily(4)), QStringLiteral("4"));
}

TEST(OverrideTest, AsyncAndNotifierOverrides)
{
    Container container({seatsProvider.overrideWithValue(7),
                         overriddenCounterProvider.overrideWith([](Ref) { return std::make_unique<StartsHigh>(); }),
                         counterFamily.overrideWith([](Ref, const QString &) { return std::make_unique<StartsHigh>(); })});
    // The override takes a plain 7, while the value is still fetched as a future; the real loader
    // would give 1.
    EXPECT_EQ(dorvo::test::runTask(container.future(seatsProvider)), 7);
    EXPECT_EQ(container.read(overriddenCounterProvider)->count(), 99);
    EXPECT_EQ(container.read(counterFamily(QStringLiteral("a")))->count(), 99);

    Container plain;
    // Without an override the member is constructed with its key, whereas the fake above ignores
    // the key.
    EXPECT_EQ(plain.read(counterFamily(QStringLiteral("a")))->key(), QStringLiteral("a"));
    EXPECT_EQ(plain.read(counterFamily(QStringLiteral("a")))->count(), 0);
}

}  // namespace
