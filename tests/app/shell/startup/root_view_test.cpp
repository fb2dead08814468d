/*
 * Runs the real root view inside the start-up gate and checks what reaches the user: the first
 * released page, text scale, theme, language, breakpoint and primary scroll controller. The
 * fixture loads a small QML scene whose outer item mirrors values of the kit and the forms, so a
 * test changes an input from C++ and reads the effect back as a property. Scene tests call start()
 * first, because the accessors reach through the fixture it creates. The two TextScale tests need
 * no scene.
 */
#include "gate_fixture.h"

#include <dorvo/router/router.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/startup/root_view.h>
#include <dorvo/shell/startup/text_scale.h>
#include <dorvo/test/quick_items.h>

#include <QQmlProperty>
#include <QSignalSpy>

#include <cmath>

namespace dorvo::shell {
namespace {

using test_startup::GateFixture;
using test_startup::GateStart;

// The gate holding the real root view, beside what the kit and the forms show the pages.
const QByteArray kAppInGate = R"(
import QtQuick
import Dorvo.Forms
import Dorvo.UiKit
import Dorvo.Shell.Startup
Item {
    readonly property real kitTextScale: Theme.textScale
    readonly property real body14Size: Theme.text.body14.size
    readonly property string kitMode: Theme.mode
    readonly property var kitTexts: KitTexts.texts
    readonly property var validationMessages: ValidationMessages.appMessages
    StartupGate {
        anchors.fill: parent
        app: Component { DorvoApp {} }
    }
}
)";

class RootViewTest : public ::testing::Test {
protected:
    void start(GateStart start)
    {
        m_fixture = std::make_unique<GateFixture>(start);
        // Set before the load, because the release can happen while the scene comes up. The flag
        // then tells whether the root view existed at the allowance itself, which cannot be seen
        // afterwards.
        m_fixture->binding->onAllow = [this] { m_appAtRelease = m_fixture->appItem() != nullptr; };
        m_fixture->load(kAppInGate);
        ASSERT_TRUE(test::waitUntil([&] { return m_fixture->ready(); }));
        fakes::settle();
    }
    QVariant rootValue(const char *name) const { return m_fixture->root->property(name); }
    QQuickItem *app() const { return m_fixture->appItem(); }
    AppSettings *settings() const { return m_fixture->container->read(appSettingsProvider); }

    void TearDown() override
    {
        // A test may call TearDown() itself, and the framework calls it again at the end. The null
        // check makes that second call do nothing.
        if (m_fixture) {
            EXPECT_TRUE(m_fixture->warnings->isEmpty()) << m_fixture->warnings->join(QLatin1Char('\n')).toStdString();
        }
        m_fixture.reset();
    }

    std::unique_ptr<GateFixture> m_fixture;
    bool m_appAtRelease = false;
};

TEST_F(RootViewTest, ASignedOutClientShowsTheLoginScreenInTheFirstReleasedFrame)
{
    start({});
    ASSERT_NE(app(), nullptr);
    EXPECT_EQ(app()->objectName(), QStringLiteral("dorvoApp"));
    // Exactly one allowance, with the root view already in place: had the gate let the frame
    // through earlier, the flag would be false.
    EXPECT_EQ(m_fixture->binding->allows, 1);
    EXPECT_TRUE(m_appAtRelease);
    const auto router = m_fixture->container->read(router::routerProvider);
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
    EXPECT_NE(test::findItem(app(), QStringLiteral("login"), test::ItemState::Shown), nullptr);

    EXPECT_EQ(app()->property("title").toString(), QStringLiteral("dorvo AI"));
    EXPECT_EQ(app()->property("supportedLocales").toStringList(), (QStringList{"de", "en"}));
    EXPECT_EQ(app()->property("breakpoint").toString(), QStringLiteral("DESKTOP"));
}

TEST_F(RootViewTest, TheSystemTextScaleIsClampedForEveryTextStyle)
{
    struct Case {
        double system;
        double shown;
    };
    // Values beyond a limit stop at it: 2.0 becomes 1.3, so body14 is 14 * 1.3 = 18.2, and 0.5
    // becomes 0.8, so it is 11.2. Values between the limits pass unchanged.
    for (const Case &c : {Case{2.0, 1.3}, Case{0.5, 0.8}, Case{1.1, 1.1}, Case{1.0, 1.0}}) {
        SCOPED_TRACE(c.system);
        start({.textScale = c.system});
        EXPECT_DOUBLE_EQ(app()->property("textScale").toDouble(), c.shown);
        EXPECT_DOUBLE_EQ(rootValue("kitTextScale").toDouble(), c.shown);
        EXPECT_NEAR(rootValue("body14Size").toDouble(), 14 * c.shown, 1e-9);
        TearDown();
    }
}

TEST_F(RootViewTest, AChangeOfTheDesktopTextScaleIsFollowed)
{
    start({});
    m_fixture->textScale->set(1.2);
    // No event loop runs between set() and this check, so the scale must reach the theme within
    // the call: 14 * 1.2 = 16.8.
    EXPECT_NEAR(rootValue("body14Size").toDouble(), 14 * 1.2, 1e-9);
    m_fixture->textScale->set(3.0);
    EXPECT_DOUBLE_EQ(rootValue("kitTextScale").toDouble(), 1.3);
}

TEST_F(RootViewTest, ThemeModeAndLanguageAreFollowedEachOnItsOwn)
{
    start({.language = QStringLiteral("de")});
    auto *state = app()->findChild<RootViewState *>();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(rootValue("kitMode").toString(), QStringLiteral("system"));
    EXPECT_EQ(rootValue("validationMessages").toMap().value(QStringLiteral("required")).toString(),
              QStringLiteral("Pflichtfeld"));
    EXPECT_EQ(rootValue("kitTexts").toMap().value(QStringLiteral("cancel")).toString(), QStringLiteral("Abbrechen"));

    // Made after the start, so the spies count only the changes below. The counts add up over the
    // test: themeModeChanged must still be at 1 after the language was written.
    QSignalSpy localeChanges(state, &RootViewState::localeNameChanged);
    QSignalSpy themeChanges(state, &RootViewState::themeModeChanged);
    settings()->setString(QStringLiteral("themeMode"), QStringLiteral("dark"));
    fakes::settle();
    EXPECT_EQ(rootValue("kitMode").toString(), QStringLiteral("dark"));
    EXPECT_EQ(themeChanges.size(), 1);
    EXPECT_EQ(localeChanges.size(), 0);

    settings()->setString(QStringLiteral("language"), QStringLiteral("en"));
    fakes::settle();
    EXPECT_EQ(app()->property("localeName").toString(), QStringLiteral("en"));
    EXPECT_EQ(localeChanges.size(), 1);
    EXPECT_EQ(themeChanges.size(), 1);
    EXPECT_EQ(rootValue("validationMessages").toMap().value(QStringLiteral("required")).toString(),
              QStringLiteral("Required"));
    EXPECT_EQ(rootValue("kitTexts").toMap().value(QStringLiteral("cancel")).toString(), QStringLiteral("Cancel"));
}

TEST_F(RootViewTest, OnePrimaryScrollControllerLivesAsLongAsTheRootView)
{
    start({});
    auto *controller = app()->property("primaryScrollController").value<ScrollController *>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->positionCount(), 0);
    // A resize across breakpoints rebuilds pages, not the root view's controller.
    m_fixture->root->setWidth(500);
    fakes::settle();
    EXPECT_EQ(app()->property("breakpoint").toString(), QStringLiteral("MOBILE"));
    // Compares the address, so a controller made anew for the MOBILE layout shows up here even if
    // it behaves the same.
    EXPECT_EQ(app()->property("primaryScrollController").value<ScrollController *>(), controller);
}

TEST(TextScale, IsLimitedToWhatTheLayoutsAllow)
{
    struct Case {
        double system;
        double shown;
    };
    // Both limits belong to the range. Zero, negative values and NaN give 1.0 instead of the lower
    // limit 0.8; NaN compares false with both limits, so a plain clamp would let it through.
    for (const Case &c : {Case{2.0, 1.3}, Case{0.5, 0.8}, Case{1.3, 1.3}, Case{0.8, 0.8}, Case{1.15, 1.15},
                          Case{0.0, 1.0}, Case{-1.0, 1.0}, Case{std::nan(""), 1.0}})
        EXPECT_DOUBLE_EQ(clampTextScale(c.system), c.shown) << c.system;
}

TEST(TextScale, PortalValuesAreReadThroughTheirVariants)
{
    // value_or(-1) turns a missing result into a plain mismatch, since -1 is none of the expected
    // scales.
    EXPECT_EQ(PortalTextScaleSource::scaleFromPortalValue(QVariant(1.25)).value_or(-1), 1.25);
    EXPECT_EQ(PortalTextScaleSource::scaleFromPortalValue(QVariant::fromValue(QDBusVariant(QVariant(1.5)))).value_or(-1), 1.5);
    // The older Read wraps the value once more.
    const QVariant twice = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(0.9)))));
    EXPECT_EQ(PortalTextScaleSource::scaleFromPortalValue(twice).value_or(-1), 0.9);
    EXPECT_FALSE(PortalTextScaleSource::scaleFromPortalValue(QVariant(QStringLiteral("big"))).has_value());
}

}  // namespace
}  // namespace dorvo::shell
