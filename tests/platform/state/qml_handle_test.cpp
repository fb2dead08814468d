/*
 * Checks how the handles and operations behave when used from real QML. The fixture ties one
 * container to one engine, and views are created from source strings; the tests then compare the
 * view's properties with what the container holds. Changing a key or destroying a view releases a
 * member, and its disposal is checked after an event pass. The operation tests instead pass a
 * TaskNotifier to a small caller object that records what its `then` callback receives.
 */
#include "test_handles.h"

#include "dorvo/test/run_task.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <memory>

// Statically linked QML plugins take part only when they are imported here; without these lines
// the Dorvo.State imports in the sources below would not resolve.
Q_IMPORT_QML_PLUGIN(Dorvo_StatePlugin)
Q_IMPORT_QML_PLUGIN(Dorvo_State_TestingPlugin)

using namespace dorvo::state;
using namespace dorvo::state::testing;

namespace {

class QmlHandleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test module's QML files live in the binary's resources (static modules).
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        // Handles find their container through the engine, so this must come before a view is
        // created.
        Container::setForEngine(m_engine, &m_container);
        // A static that one test below sets to true and leaves so.
        SlowNameNotifier::fail = false;
    }

    std::unique_ptr<QObject> create(const QByteArray &source)
    {
        QQmlComponent component(&m_engine);
        component.setData(source, QUrl(QStringLiteral("qrc:/test/View.qml")));
        std::unique_ptr<QObject> object(component.create());
        // ASSERT needs a void function, so this records the failure and the caller stops on the
        // null result.
        EXPECT_TRUE(object) << component.errorString().toStdString();
        return object;
    }

    QQmlEngine m_engine;
    // Destroyed before the engine, as members go in reverse order. The views are locals of the
    // test bodies and are gone by then.
    Container m_container;
};

TEST_F(QmlHandleTest, AFamilyHandleHoldsItsMemberWhileAliveAndFollowsItsKey)
{
    auto view = create("import Dorvo.State.Testing\nCounterView {}");
    ASSERT_TRUE(view);
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_container.exists(qmlCounterFamily(QStringLiteral("a"))));
    auto *counter = m_container.read(qmlCounterFamily(QStringLiteral("a")));
    EXPECT_EQ(view->property("shown").toInt(), 0);
    // No event pass follows, so the binding has to update during set() itself.
    counter->set(3);
    EXPECT_EQ(view->property("shown").toInt(), 3) << "the view binds to the notifier's property";

    // The typed property hands C++ the notifier with its real type.
    auto *handle = view->property("handle").value<CounterHandle *>();
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->notifier(), counter);
    EXPECT_EQ(handle->property("notifier").value<CounterNotifier *>(), counter);

    view->setProperty("key", QStringLiteral("b"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_container.exists(qmlCounterFamily(QStringLiteral("a")))) << "the old member was let go";
    EXPECT_TRUE(m_container.exists(qmlCounterFamily(QStringLiteral("b"))));
    EXPECT_EQ(view->property("shown").toInt(), 0);

    view.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_container.exists(qmlCounterFamily(QStringLiteral("b"))));
}

TEST_F(QmlHandleTest, AFamilyHandleHoldsNothingUntilItHasAKey)
{
    auto view = create(R"(
import QtQuick
import Dorvo.State.Testing
Item {
    property alias handle: counter
    readonly property bool held: counter.notifier !== null
    CounterHandle { id: counter }
}
)");
    ASSERT_TRUE(view);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->property("held").toBool());
    EXPECT_FALSE(m_container.exists(qmlCounterFamily(QString())));
    view->property("handle").value<QObject *>()->setProperty("key", QStringLiteral("c"));
    EXPECT_TRUE(view->property("held").toBool());
    EXPECT_TRUE(m_container.exists(qmlCounterFamily(QStringLiteral("c"))));
}

/// A member of a family whose key may be absent (as the chat's new conversation is).
class MaybeKeyedNotifier : public Notifier<int> {
public:
    explicit MaybeKeyedNotifier(const std::optional<QString> &) {}

protected:
    int build() override { return 0; }
};
const NotifierProviderFamily<MaybeKeyedNotifier, std::optional<QString>> maybeKeyedFamily(
    QStringLiteral("maybeKeyedFamily"));

TEST_F(QmlHandleTest, AFamilyHandleTakesTheAbsentKeyAsAKeyOfItsOwn)
{
    NotifierFamilyHandle<MaybeKeyedNotifier, std::optional<QString>> handle(maybeKeyedFamily);
    // No QML engine creates this handle, so the test supplies the container and completes it by
    // hand before setting a key.
    handle.setContainer(&m_container);
    handle.componentComplete();
    // nullopt set as a key selects a member, unlike a handle whose key was never set.
    handle.setKey(std::nullopt);
    ASSERT_NE(handle.notifier(), nullptr);
    EXPECT_TRUE(m_container.exists(maybeKeyedFamily(std::nullopt)));

    handle.setKey(QStringLiteral("t1"));
    EXPECT_TRUE(m_container.exists(maybeKeyedFamily(QStringLiteral("t1"))));
    handle.setKey(std::nullopt);
    EXPECT_EQ(handle.notifier(), m_container.read(maybeKeyedFamily(std::nullopt)));
}

TEST_F(QmlHandleTest, AViewShowsLoadingAndErrorAndRetries)
{
    auto view = create("import Dorvo.State.Testing\nNameView {}");
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->property("loading").toBool());
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !view->property("loading").toBool(); }));
    EXPECT_EQ(view->property("error").toString(), QString());
    // The number comes from a static load counter that is not reset, so only the prefix is
    // checked.
    EXPECT_TRUE(view->property("shown").toString().startsWith(QStringLiteral("name ")));

    // Must be set before the retry, because load() copies the flag before it waits.
    SlowNameNotifier::fail = true;
    QMetaObject::invokeMethod(view.get(), "retry");
    // Waits for the reload to start first; otherwise the next wait could succeed on the state left
    // from the first load.
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return view->property("loading").toBool(); }));
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !view->property("loading").toBool(); }));
    EXPECT_EQ(view->property("error").toString(), QStringLiteral("load failed"));
}

TEST_F(QmlHandleTest, WithoutAContainerTheHandleReportsAnError)
{
    QQmlEngine bare;
    QQmlComponent component(&bare);
    component.setData("import Dorvo.State.Testing\nNameHandle {}", QUrl(QStringLiteral("qrc:/test/Bare.qml")));
    std::unique_ptr<QObject> handle(component.create());
    ASSERT_TRUE(handle) << component.errorString().toStdString();
    EXPECT_EQ(handle->property("notifier").value<QObject *>(), nullptr);
    EXPECT_EQ(handle->property("error").toString(), QStringLiteral("no state container"));
}

// What QML sees of an operation: one `then` whose function gets the outcome, on every path.
class QmlOperationTest : public QmlHandleTest {
protected:
    std::unique_ptr<QObject> caller(TaskNotifier *notifier)
    {
        QQmlComponent component(&m_engine);
        component.setData(R"(
import QtQml
QtObject {
    required property QtObject notifier
    property string outcome: ""
    property int settled: 0
    function call(name, delay) {
        notifier[name](delay).then(result => { outcome = result.text; settled++ })
    }
}
)",
                          QUrl(QStringLiteral("qrc:/test/Caller.qml")));
        // `notifier` is a required property, so it must be given at creation. The `then` call has
        // no rejection handler: a rejected operation would leave `settled` unchanged and the
        // test's wait would run out.
        std::unique_ptr<QObject> object(component.createWithInitialProperties({{"notifier", QVariant::fromValue(notifier)}}));
        EXPECT_TRUE(object) << component.errorString().toStdString();
        return object;
    }
};

TEST_F(QmlOperationTest, AnOperationResolvesWithItsResultOrItsFailureAndNeverRejects)
{
    TaskNotifier notifier;
    auto view = caller(&notifier);
    ASSERT_TRUE(view);
    const struct {
        const char *operation;
        int delay;
        const char *outcome;
    } cases[] = {{"finish", 0, "done"}, {"finish", 20, "done"}, {"fail", 0, "failed: refused"}, {"fail", 20, "failed: refused"}};
    int settled = 0;
    for (const auto &c : cases) {
        // An untyped QML function takes its arguments as QVariant.
        QMetaObject::invokeMethod(view.get(), "call", Q_ARG(QVariant, QString::fromLatin1(c.operation)),
                                  Q_ARG(QVariant, c.delay));
        // The caller's counter runs on through the loop, so the fourth case waits for 4.
        ++settled;
        ASSERT_TRUE(dorvo::test::waitUntil([&] { return view->property("settled").toInt() == settled; }))
            << c.operation << " " << c.delay;
        EXPECT_EQ(view->property("outcome").toString(), QString::fromLatin1(c.outcome));
    }
}

TEST_F(QmlOperationTest, AnOperationWhoseOwnerGoesResolvesAsAbandonedOnce)
{
    auto notifier = std::make_unique<TaskNotifier>();
    auto view = caller(notifier.get());
    ASSERT_TRUE(view);
    QMetaObject::invokeMethod(view.get(), "call", Q_ARG(QVariant, QStringLiteral("finish")), Q_ARG(QVariant, 30));
    // Goes while the 30 ms wait is still pending. finishAfter() is static and uses no member, so
    // it can run on to its end.
    notifier.reset();
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return view->property("settled").toInt() == 1; }));
    EXPECT_EQ(view->property("outcome").toString(), QStringLiteral("abandoned"));
    // The operation itself still ends later; it must not settle the caller a second time.
    dorvo::test::waitUntil([] { return false; }, std::chrono::milliseconds(60));
    // The wait above has a condition that never holds, so it runs its full 60 ms, longer than the
    // 30 ms operation.
    EXPECT_EQ(view->property("settled").toInt(), 1);
}

}  // namespace
