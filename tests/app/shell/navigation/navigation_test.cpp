/*
 * Checks the state behind the navigation shell: the folding of side panels, the scroll controllers
 * kept per location, and the reload requests that make watchers rebuild. Each test reads providers
 * from its own container or drives a controller with real Flickables. Disposal and rebuilding are
 * checked after settle() has delivered the queued events. The log capture makes creation and
 * disposal visible as messages.
 */
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/navigation/navigation_shell.h>
#include <dorvo/shell/navigation/scroll_controllers.h>
#include <dorvo/shell/navigation/side_panel.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

namespace dorvo::shell {
namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendPostedEvents();
}

// Collects log messages for as long as it lives. Declare it before the container whose messages it
// should see, so that it is destroyed after it. The listener holds `this`, so the object must stay
// where it was built.
class NavigationLogCapture {
public:
    NavigationLogCapture() : m_id(appLogger().addListener([this](const LogRecord &record) { messages.append(record.message); })) {}
    ~NavigationLogCapture() { appLogger().removeListener(m_id); }
    QStringList messages;

private:
    // Declared after `messages`, so the list already exists when the listener is registered in the
    // initializer.
    int m_id;
};

TEST(SidePanelExpanded, EachSectionStartsOpenAndTogglesOnItsOwn)
{
    state::Container container;
    const SidebarType types[] = {SidebarType::Chat, SidebarType::KnowledgeBase, SidebarType::Settings};
    for (SidebarType type : types)
        EXPECT_TRUE(container.read(sidePanelExpandedProvider(type))->expanded()) << sidebarTypeText(type).toStdString();

    container.read(sidePanelExpandedProvider(SidebarType::KnowledgeBase))->toggle();
    EXPECT_FALSE(container.read(sidePanelExpandedProvider(SidebarType::KnowledgeBase))->expanded());
    EXPECT_TRUE(container.read(sidePanelExpandedProvider(SidebarType::Chat))->expanded());
    EXPECT_TRUE(container.read(sidePanelExpandedProvider(SidebarType::Settings))->expanded());

    // Expanding an open panel keeps it open; expanding a folded one opens it.
    auto *knowledge = container.read(sidePanelExpandedProvider(SidebarType::KnowledgeBase));
    knowledge->expand();
    EXPECT_TRUE(knowledge->expanded());
    knowledge->expand();
    EXPECT_TRUE(knowledge->expanded());
    // Two toggles cancel out: the open panel folds and opens again.
    knowledge->toggle();
    knowledge->toggle();
    EXPECT_TRUE(knowledge->expanded());

    // Nobody holds them, and still they keep their state for the run.
    knowledge->toggle();
    // If the state were dropped once unheld, settling would let that happen and the next read
    // would give a new, open panel. Still finding it folded shows that the state was kept.
    settle();
    EXPECT_FALSE(container.read(sidePanelExpandedProvider(SidebarType::KnowledgeBase))->expanded());
}

TEST(SidePanelExpanded, TextForm)
{
    EXPECT_EQ(sidebarTypeText(SidebarType::Chat), QStringLiteral("SidebarType.chat"));
    EXPECT_EQ(sidebarTypeText(SidebarType::KnowledgeBase), QStringLiteral("SidebarType.knowledgeBase"));
    EXPECT_EQ(sidebarTypeText(SidebarType::Settings), QStringLiteral("SidebarType.settings"));
}

class ScrollControllerTest : public ::testing::Test {
protected:
    // The caller owns the item and must destroy it before the engine, which test locals do, as the
    // engine is a fixture member. With a height of 100 and content of 1000, contentY can run from
    // 0 to 900.
    std::unique_ptr<QQuickItem> flickable(double contentY = 0)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nFlickable { width: 100; height: 100; contentHeight: 1000 }", QUrl());
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.create()));
        EXPECT_TRUE(item) << component.errorString().toStdString();
        item->setProperty("contentY", contentY);
        return item;
    }

    QQmlEngine m_engine;
};

TEST_F(ScrollControllerTest, RegistryKeepsAControllerPerLocationWhileHeld)
{
    NavigationLogCapture log;
    state::Container container;
    auto page = flickable();
    // This share outlives the hold on purpose. It keeps the old controller's address in use, so
    // the later comparison cannot mistake a new controller at the same address for the old one.
    std::shared_ptr<ScrollController> first;
    {
        state::Subscription hold = container.hold(scrollControllerRegistry(QStringLiteral("/settings")));
        first = container.read(scrollControllerRegistry(QStringLiteral("/settings")));
        EXPECT_EQ(container.read(scrollControllerRegistry(QStringLiteral("/settings"))), first);
        first->attach(page.get());
        EXPECT_EQ(first->positionCount(), 1);
        EXPECT_TRUE(log.messages.contains(QStringLiteral("Creating scroll controller for /settings")));
        // Settling while the hold is alive shows that the earlier read, which holds nothing
        // itself, does not trigger disposal.
        settle();
        EXPECT_FALSE(log.messages.contains(QStringLiteral("Disposing scroll controller for /settings")));
    }
    settle();
    EXPECT_TRUE(log.messages.contains(QStringLiteral("Disposing scroll controller for /settings")));
    // The page is still alive, so the count fell to zero because disposal let go of it, not
    // because the Flickable went.
    EXPECT_EQ(first->positionCount(), 0);

    // Held again: a new controller.
    state::Subscription hold = container.hold(scrollControllerRegistry(QStringLiteral("/settings")));
    EXPECT_NE(container.read(scrollControllerRegistry(QStringLiteral("/settings"))), first);
    EXPECT_EQ(log.messages.count(QStringLiteral("Creating scroll controller for /settings")), 2);
}

TEST_F(ScrollControllerTest, ScrollsToTopOnlyWithExactlyOnePosition)
{
    ScrollController controller;
    EXPECT_FALSE(controller.animateToTop());

    auto first = flickable(500);
    auto second = flickable(300);
    controller.attach(first.get());
    // Attaching the same Flickable again is ignored: the count stays 1, and scrolling is still
    // possible later.
    controller.attach(first.get());
    EXPECT_EQ(controller.positionCount(), 1);
    controller.attach(second.get());
    // With two positions the request is refused and neither moves, just as it is refused with
    // none.
    EXPECT_FALSE(controller.animateToTop());

    controller.detach(second.get());
    ASSERT_TRUE(controller.animateToTop(0));
    // The scroll may end after the call returns, so the test waits up to a second before it
    // compares offsets.
    EXPECT_TRUE(test::waitUntil([&controller] { return !controller.animating(); }, std::chrono::seconds(1)));
    EXPECT_DOUBLE_EQ(ScrollController::offsetOf(*first), ScrollController::minExtentOf(*first));
    // The detached Flickable keeps its 300, so only the attached one was scrolled.
    EXPECT_DOUBLE_EQ(second->property("contentY").toDouble(), 300);

    // A Flickable that goes leaves the controller.
    first.reset();
    EXPECT_EQ(controller.positionCount(), 0);
}

TEST_F(ScrollControllerTest, MinimumExtentIncludesTheTopMargin)
{
    auto item = flickable(200);
    item->setProperty("topMargin", 40);
    // A Flickable's content can be pulled down by its top margin, so 40 gives a minimum of -40.
    // The current position of 200 plays no part.
    EXPECT_DOUBLE_EQ(ScrollController::minExtentOf(*item), -40);
}

TEST(ReloadRequests, EachRequestRebuildsWatchers)
{
    state::Container container;
    int builds = 0;
    // The provider returns its own build number, which makes each rebuild visible. It watches the
    // chat lists only, so the request for knowledge spaces further down must leave the number at
    // 2.
    const state::Provider<int> watcher(QStringLiteral("watcher"), [&builds](state::Ref ref) {
        ref.watch(chatListsReloadProvider);
        return ++builds;
    });
    // The hold keeps the watcher alive between the reads, so a higher number means a rebuild after
    // a request and not a provider created anew.
    state::Subscription hold = container.hold(watcher);
    EXPECT_EQ(container.read(watcher), 1);
    container.read(chatListsReloadProvider)->request();
    settle();
    EXPECT_EQ(container.read(watcher), 2);
    container.read(knowledgeSpacesReloadProvider)->request();
    settle();
    EXPECT_EQ(container.read(watcher), 2);
}

}  // namespace
}  // namespace dorvo::shell
