/*
 * Runs the connectivity, package and device information plugins behind a pair of linked messengers
 * and checks what the application side receives. A call or a listen request starts on the
 * application's messenger, reaches the plugin on the native one, and the answer or event comes
 * back the same way. Connectivity is driven by a fake source that reads the fixture's list, so a
 * test changes the list first and then fires the change signal.
 */
#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/event_channel.h>
#include <dorvo/engine/method_channel.h>
#include <dorvo/plugins/connectivity_plugin.h>
#include <dorvo/plugins/device_info_plugin.h>
#include <dorvo/plugins/package_info_plugin.h>
#include <dorvo/test/run_task.h>

#include <QCoreApplication>
#include <QSysInfo>
#include <gtest/gtest.h>

namespace dorvo::plugins {
namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

/// Connection kinds set by the test; `changed` tells the plugin as the backend would.
class FakeSource final : public ConnectivitySource {
public:
    // Both pointers are borrowed from the fixture, which outlives the plugin that owns this
    // source.
    explicit FakeSource(QStringList *kinds, std::function<void()> *changed) : m_kinds(kinds), m_changed(changed) {}
    QStringList currentKinds() const override { return *m_kinds; }
    // Hands the plugin's callback out to the fixture, so a test can fire it after the source has
    // moved into the plugin.
    void setOnChange(std::function<void()> onChange) override { *m_changed = std::move(onChange); }

private:
    QStringList *m_kinds;
    std::function<void()> *m_changed;
};

EncodableValue list(std::initializer_list<const char *> kinds)
{
    EncodableList values;
    for (const char *kind : kinds)
        values.push_back(QString::fromLatin1(kind));
    return values;
}

class PlatformInfoPluginsTest : public ::testing::Test {
protected:
    // Connects the two ends, so that what is sent on m_app arrives at the handlers on m_native.
    PlatformInfoPluginsTest() { engine::BinaryMessenger::link(m_app, m_native); }

    void drain() { QCoreApplication::processEvents(); }

    engine::BinaryMessenger m_app;
    engine::BinaryMessenger m_native;
    QStringList m_kinds{QStringLiteral("wifi")};
    std::function<void()> m_changed;
};

TEST_F(PlatformInfoPluginsTest, ConnectivityAnswersTheCurrentKindsAndStreamsEachRealChange)
{
    // Constructed before any m_changed() call: the plugin has to register its callback first, as
    // calling an empty std::function throws.
    ConnectivityPlugin plugin(&m_native, std::make_unique<FakeSource>(&m_kinds, &m_changed));
    const engine::MethodResponse first =
        test::runTask(engine::MethodChannel(&m_app, ConnectivityPlugin::kChannel).call(QStringLiteral("check")));
    EXPECT_EQ(first, engine::MethodResponse::success(list({"wifi"})));

    std::vector<EncodableValue> events;
    engine::EventChannel status(&m_app, ConnectivityPlugin::kStatusChannel);
    status.listen({}, {[&](const EncodableValue &event) { events.push_back(event); }, {}, {}});
    // Lets the listen request reach the plugin before the first change; events are not kept by the
    // test for a later listener.
    drain();

    // A change signal without a different list (medium and reachability firing together) sends nothing.
    m_changed();
    m_kinds = QStringList{QStringLiteral("none")};
    m_changed();
    m_kinds = QStringList{QStringLiteral("ethernet"), QStringLiteral("vpn")};
    m_changed();
    drain();
    // Three signals, two events: wifi to wifi is dropped, then none and the pair ethernet and vpn
    // each arrive as a whole list.
    EXPECT_EQ(events, (std::vector<EncodableValue>{list({"none"}), list({"ethernet", "vpn"})}));

    // After the listener cancels, changes go nowhere.
    status.cancel();
    // The cancel has to arrive before the next change, or that change could still be streamed.
    drain();
    // Differs from the last list sent, so a stream still open would deliver a third event.
    m_kinds = QStringList{QStringLiteral("wifi")};
    m_changed();
    drain();
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(PlatformInfoPluginsTest, TheNetworkInformationBackendNeverReportsAnEmptyList)
{
    // Whatever this machine has, the backend (or its absence) gives at least one kind.
    const QStringList kinds = networkInformationSource()->currentKinds();
    // Without this check an empty list would pass, because the loop below would have nothing to
    // test.
    ASSERT_FALSE(kinds.isEmpty());
    for (const QString &kind : kinds) {
        EXPECT_TRUE(QStringList({"wifi", "ethernet", "mobile", "bluetooth", "vpn", "other", "none"}).contains(kind))
            << kind.toStdString();
    }
}

TEST_F(PlatformInfoPluginsTest, PackageInfoAnswersTheBuildsVersionAndBuildNumber)
{
    PackageInfoPlugin plugin(&m_native, QStringLiteral("1.4.0"), QStringLiteral("57"));
    const engine::MethodResponse response =
        test::runTask(engine::MethodChannel(&m_app, PackageInfoPlugin::kChannel).call(QStringLiteral("getAll")));
    ASSERT_TRUE(response.isSuccess());
    // Refers into the response, which must stay alive while info is used.
    const EncodableMap &info = *response.result.getIf<EncodableMap>();
    EXPECT_EQ(*info.find(QStringLiteral("version")), EncodableValue(QStringLiteral("1.4.0")));
    EXPECT_EQ(*info.find(QStringLiteral("buildNumber")), EncodableValue(QStringLiteral("57")));
    // The build's own values come from the project version and the build number setting.
    EXPECT_FALSE(PackageInfoPlugin::buildVersion().isEmpty());
    EXPECT_FALSE(PackageInfoPlugin::buildNumber().isEmpty());
}

TEST_F(PlatformInfoPluginsTest, DeviceInfoOnLinuxIsNotMacosInformation)
{
    DeviceInfoPlugin plugin(&m_native);
    const engine::MethodResponse response =
        test::runTask(engine::MethodChannel(&m_app, DeviceInfoPlugin::kChannel).call(QStringLiteral("getInfo")));
    ASSERT_TRUE(response.isSuccess());
    const EncodableMap &info = *response.result.getIf<EncodableMap>();
    EXPECT_NE(*info.find(QStringLiteral("platform")), EncodableValue(QStringLiteral("macos")));
    EXPECT_EQ(*info.find(QStringLiteral("arch")), EncodableValue(QSysInfo::currentCpuArchitecture()));
    // find gives null for a missing key, so this asks that the key be absent and not merely empty.
    EXPECT_EQ(info.find(QStringLiteral("model")), nullptr);
}

}  // namespace
}  // namespace dorvo::plugins
