/*
 * Checks the sample values behind the loading skeletons and drives the developer page in a real
 * QML engine. Each page test calls load() for a language, finds items by object name and triggers
 * them by evaluating QML expressions in their context. The effects are then read back from item
 * properties or from the state container, which the engine shares with the C++ side. QML warnings
 * gather in one list during a test, and each page test ends by expecting that list to be empty.
 */
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/dev/developer_actions.h>
#include <dorvo/shell/dev/skeleton_samples.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/shell/session/critical_error.h>
#include <dorvo/shell/texts.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app_modules.h"

namespace dorvo::shell {
namespace {

// Nested samples are compared whole with the stand-alone ones, so a change to user() or space()
// has to reach the owner and the knowledge base too, or this test fails.
TEST(SkeletonSamplesTest, ValuesAsTheSkeletonsDrawThem)
{
    const api::UserDto &user = SkeletonSamples::user();
    EXPECT_EQ(user.id(), "user-id-123");
    EXPECT_TRUE(user.isActive());
    EXPECT_EQ(user.role(), api::UserRole::USER);
    EXPECT_FALSE(user.email().empty());
    EXPECT_TRUE(user.accessibleSpaces().empty());
    EXPECT_TRUE(user.groups().empty());

    const api::SpaceDto &space = SkeletonSamples::space();
    EXPECT_EQ(space.id(), "space-id");
    EXPECT_EQ(space.name(), "Example Space");
    EXPECT_EQ(space.scope(), api::SpaceScope::TEAM);
    EXPECT_EQ(space.myPermission(), api::AccessPermission::EDIT);
    // The owner is one of several kinds, so the kind is asserted before get reads it as a user.
    ASSERT_TRUE(space.owner().is<api::OwnerUserDto>());
    EXPECT_EQ(space.owner().get<api::OwnerUserDto>().user(), user);
    EXPECT_EQ(space.owner().get<api::OwnerUserDto>().type(), "USER");
    EXPECT_TRUE(space.accessPermissions().groups().empty());
    EXPECT_TRUE(space.accessPermissions().users().empty());
    EXPECT_EQ(space.accessPermissions().company(), api::AccessPermission::NONE);

    const SkeletonKnowledgeBase &base = SkeletonSamples::knowledgeBase();
    EXPECT_EQ(base.personalSpace, space);
    // Asserted before the loop, which would pass without checking anything on an empty list.
    ASSERT_EQ(base.teamspaces.size(), 3u);
    for (const api::SpaceDto &teamspace : base.teamspaces)
        EXPECT_EQ(teamspace, space);

    // Depth is the one field that follows the argument; the other fields are the same at depth 0
    // and at depth 3.
    for (int depth : {0, 3}) {
        const SkeletonTreeNode node = SkeletonSamples::treeNode(depth);
        EXPECT_EQ(node.id, QStringLiteral("example_id"));
        EXPECT_EQ(node.name, QStringLiteral("Example Node ..."));
        EXPECT_EQ(node.depth, depth);
        EXPECT_NE(node.iconCode, 0);
        EXPECT_FALSE(node.expanded || node.selected || node.loading);
    }
}

// Searches the whole QObject tree below root and gives the first match, or null when the name is
// absent, so callers assert the result before using it.
QQuickItem *findNamed(QQuickItem *root, const char *name)
{
    return root->findChild<QQuickItem *>(QString::fromLatin1(name));
}

// The page in a window, in the given language, over the app's state with preferences in memory;
// warnings of QML fail the test.
class DeveloperPageTest : public ::testing::Test {
protected:
    // The import path and the container are set on the engine before load() creates a page in it.
    void SetUp() override
    {
        dorvo::app::importQmlModules();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        state::Container::setForEngine(m_engine, &m_container);
        m_warnings = std::make_shared<QStringList>();
        // The lambda holds its own reference to the list. m_warnings is the last member and so is
        // destroyed first, while the page and the engine, which may still warn during teardown, go
        // after it.
        QObject::connect(&m_engine, &QQmlEngine::warnings, &m_engine, [warnings = m_warnings](const QList<QQmlError> &list) {
            for (const QQmlError &error : list)
                warnings->append(error.toString());
        });
    }

    // Replaces the page of an earlier call, so item pointers from that call dangle afterwards.
    // Returns null after recording a failure, which callers must assert on.
    QQuickItem *load(const QString &language)
    {
        // The page goes before the texts that its bindings read.
        m_root.reset();
        m_texts = std::make_unique<AppTexts>(lookupAppLocalizations(language));
        applyTextsToQml(m_engine, m_texts->localizations());
        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/Dorvo/Shell/Dev/DeveloperPage.qml")));
        // The texts go in as an initial property, so bindings that read them find them at their
        // first evaluation. The cast gives null when creation failed.
        m_root.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("texts"), QVariant::fromValue(m_texts.get())}})));
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that returns one.
        EXPECT_TRUE(m_root) << component.errorString().toStdString();
        if (m_root) {
            // This sets the visual parent only; m_root keeps ownership. The fixed width of 900 is
            // what centred positions in the tests are worked out from.
            m_root->setParentItem(m_window.contentItem());
            m_root->setSize(QSizeF(900, 700));
        }
        return m_root.get();
    }

    // Declaration order matters from here on. The container's initializer reads m_store, and
    // destruction runs backwards: the page goes first, then its texts, the window, the engine, the
    // container and the store.
    std::shared_ptr<MemoryPreferencesStore> m_store = std::make_shared<MemoryPreferencesStore>();
    // The override takes a finished value, so the load task is run to its end here, before the
    // container is built.
    state::Container m_container{std::vector<state::Override>{
        preferencesCacheProvider.overrideWithValue(test::runTask(PreferencesCache::load(m_store)))}};
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<AppTexts> m_texts;
    std::unique_ptr<QQuickItem> m_root;
    std::shared_ptr<QStringList> m_warnings;
};

TEST_F(DeveloperPageTest, ColumnInOrderWithTheMenuButtonInTheLanguage)
{
    struct Case {
        const char *language;
        const char *select;
        const char *simulate;
        const char *appearance;
    };
    // Both languages run in one fixture, so the second turn also covers replacing a living page
    // and its texts.
    for (const Case &c : {Case{"en", "Select files", "Simulate Critical Error", "Appearance"},
                          Case{"de", "Dateien auswählen", "Kritischen Fehler simulieren", "Darstellung"}}) {
        SCOPED_TRACE(c.language);
        QQuickItem *root = load(QString::fromLatin1(c.language));
        ASSERT_TRUE(root);
        QQuickItem *text = findNamed(root, "textButton");
        QQuickItem *modal = findNamed(root, "showModal");
        QQuickItem *send = findNamed(root, "sendButton");
        QQuickItem *appearanceBox = findNamed(root, "appearanceBox");
        QQuickItem *appearance = findNamed(root, "appearanceField");
        QQuickItem *language = findNamed(root, "languageField");
        QQuickItem *simulate = findNamed(root, "simulateCriticalError");
        QQuickItem *select = findNamed(root, "selectFiles");
        // One assertion covers all eight lookups, since the measurements below dereference them.
        ASSERT_TRUE(text && modal && send && appearanceBox && appearance && language && simulate && select);
        // Maps each item's top-left corner into page coordinates, so items with different parents
        // can be compared.
        const auto top = [root](QQuickItem *item) { return item->mapToItem(root, QPointF()).y(); };
        const auto bottom = [&top](QQuickItem *item) { return top(item) + item->height(); };
        EXPECT_DOUBLE_EQ(top(text), 20.0);
        EXPECT_LT(top(text), top(modal));
        EXPECT_LT(top(modal), top(send));
        // The theme-mode selector in its 600-pixel box, then the language selector, 20 apart.
        EXPECT_DOUBLE_EQ(top(appearanceBox), bottom(send));
        EXPECT_DOUBLE_EQ(appearanceBox->width(), 600.0);
        EXPECT_DOUBLE_EQ(appearance->width(), 600.0);
        EXPECT_DOUBLE_EQ(top(language), bottom(appearanceBox) + 20.0);
        EXPECT_DOUBLE_EQ(language->width(), 220.0);
        // Centred in the page: with a width of 900 the selector starts at (900 - 220) / 2 = 340.
        EXPECT_DOUBLE_EQ(language->mapToItem(root, QPointF()).x(), (root->width() - 220.0) / 2);
        EXPECT_DOUBLE_EQ(top(simulate), bottom(language) + 20.0);
        EXPECT_DOUBLE_EQ(top(select), bottom(simulate) + 20.0);
        // The expected strings are UTF-8 literals, which matters for the umlaut in the German one.
        EXPECT_EQ(select->property("text").toString(), QString::fromUtf8(c.select));
        EXPECT_EQ(simulate->property("text").toString(), QString::fromUtf8(c.simulate));
        EXPECT_EQ(appearance->property("label").toString(), QString::fromUtf8(c.appearance));
        EXPECT_EQ(text->property("text").toString(), QStringLiteral("Text"));
    }
    // Checked after the loop, so it covers both languages and the switch between them.
    EXPECT_TRUE(m_warnings->isEmpty()) << m_warnings->join(QLatin1Char('\n')).toStdString();
}

// Runs the expression in the item's own QML context with the item as scope, so it can use names
// the QML file sees, such as Modals, and the item's members, such as pressAction(). A script error
// is recorded as a test failure, and the caller still gets a value back.
QVariant evaluate(QQuickItem *root, const QString &expression)
{
    QQmlExpression script(qmlContext(root), root, expression);
    const QVariant value = script.evaluate();
    EXPECT_FALSE(script.hasError()) << script.error().toString().toStdString();
    return value;
}

TEST_F(DeveloperPageTest, SampleSheetOpensAndCancelReturnsToThePage)
{
    m_window.resize(900, 700);
    m_window.show();
    QQuickItem *root = load(QStringLiteral("en"));
    ASSERT_TRUE(root);
    QMetaObject::invokeMethod(root, "openSampleSheet");
    // The sheet is listed as soon as the call returns, but it reports itself opened only later,
    // hence the wait that follows. The assertion also catches a method name that did not resolve,
    // as the result of invokeMethod is not looked at.
    ASSERT_EQ(evaluate(root, QStringLiteral("Modals.openSheets.length")).toInt(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return evaluate(root, QStringLiteral("Modals.openSheets[0].opened")).toBool(); }));
    EXPECT_EQ(evaluate(root, QStringLiteral("Modals.openSheets[0].currentPage.title")).toString(), QStringLiteral("Chat"));

    evaluate(root, QStringLiteral("Modals.openSheets[0].currentPage.cancelButton.pressAction()"));
    // The sheet may leave the list some time after the press, so the length is polled while events
    // run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return evaluate(root, QStringLiteral("Modals.openSheets.length")).toInt() == 0; }));
    EXPECT_TRUE(root->isVisible());
    EXPECT_TRUE(m_warnings->isEmpty()) << m_warnings->join(QLatin1Char('\n')).toStdString();
}

TEST_F(DeveloperPageTest, SimulatedCriticalErrorIsReportedOnce)
{
    QQuickItem *root = load(QStringLiteral("en"));
    ASSERT_TRUE(root);
    ConnectionErrorNotifier *errors = m_container.read(connectionErrorProvider);
    auto hold = m_container.hold(connectionErrorProvider);
    // Counts state changes from here on, so the totals below cover the presses and the clearing.
    QSignalSpy changes(errors, &state::NotifierBase::stateChanged);
    QQuickItem *simulate = findNamed(root, "simulateCriticalError");
    ASSERT_TRUE(simulate);

    evaluate(simulate, QStringLiteral("pressAction()"));
    ASSERT_TRUE(errors->hasError());
    EXPECT_EQ(errors->errorType(), QStringLiteral("UnknownCriticalError"));
    // The message is asked for by language, independent of the English page loaded here.
    EXPECT_EQ(errors->messageFor(QStringLiteral("en")), QStringLiteral("An unknown error occurred"));
    EXPECT_EQ(errors->messageFor(QStringLiteral("de")), QStringLiteral("Ein unbekannter Fehler ist aufgetreten"));
    // The first error stays; a second press changes nothing.
    evaluate(simulate, QStringLiteral("pressAction()"));
    EXPECT_EQ(changes.count(), 1);

    // Once cleared, the next press reports again.
    errors->clear();
    // Calls the C++ function directly instead of pressing the button.
    simulateCriticalError(m_container);
    EXPECT_TRUE(errors->hasError());
    // One change from the first press, none from the second, one from clear() and one from this
    // report: 1 + 0 + 1 + 1 = 3.
    EXPECT_EQ(changes.count(), 3);
    EXPECT_TRUE(m_warnings->isEmpty()) << m_warnings->join(QLatin1Char('\n')).toStdString();
}

TEST_F(DeveloperPageTest, SelectorsWriteThePreferences)
{
    QQuickItem *root = load(QStringLiteral("en"));
    ASSERT_TRUE(root);
    QQuickItem *appearance = findNamed(root, "appearanceField");
    QQuickItem *language = findNamed(root, "languageField");
    ASSERT_TRUE(appearance && language);
    // The values shown before anything has been written.
    EXPECT_EQ(appearance->property("value").toString(), QStringLiteral("system"));
    EXPECT_EQ(language->property("value").toString(), QStringLiteral("en"));
    // Emits the selector's signal with the chosen value, as a user's choice would, without opening
    // a menu.
    evaluate(appearance, QStringLiteral("changed(\"dark\")"));
    evaluate(language, QStringLiteral("changed(\"de\")"));
    AppSettings *settings = m_container.read(appSettingsProvider);
    EXPECT_EQ(settings->themeMode(), AppSettings::ThemeMode::Dark);
    EXPECT_EQ(settings->localeName(), QStringLiteral("de"));
    // The field follows the stored setting, so the choice has made the round trip through the
    // settings.
    EXPECT_EQ(appearance->property("value").toString(), QStringLiteral("dark"));
    EXPECT_TRUE(m_warnings->isEmpty()) << m_warnings->join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace dorvo::shell
