#include "test_notifiers.h"

#include "dorvo/test/run_task.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Dorvo_StatePlugin)

using namespace dorvo::state;
using namespace dorvo::state::testing;

namespace {

const NotifierProviderFamily<CounterNotifier, QString> counterFamily("counterFamily");
const NotifierProvider<SlowNameNotifier> nameProvider("nameProvider");

const char *const kView = R"(
import QtQuick
import Dorvo.State
Item {
    property alias handle: counter
    property int shown: counter.notifier ? counter.notifier.count : -1
    ProviderHandle { id: counter; provider: "counterFamily"; key: "a" }
}
)";

class QmlHandleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Container::setForEngine(m_engine, &m_container);
        exposeToQml(m_container, counterFamily);
        exposeToQml(m_container, nameProvider);
        SlowNameNotifier::fail = false;
    }

    std::unique_ptr<QObject> create(const QByteArray &source)
    {
        QQmlComponent component(&m_engine);
        component.setData(source, QUrl(QStringLiteral("qrc:/test/View.qml")));
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << component.errorString().toStdString();
        return object;
    }

    QQmlEngine m_engine;
    Container m_container;
};

TEST_F(QmlHandleTest, HoldsWhileAliveAndReleasesWhenDestroyed)
{
    auto view = create(kView);
    ASSERT_TRUE(view);
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_container.exists(counterFamily(QStringLiteral("a"))));
    auto *counter = m_container.read(counterFamily(QStringLiteral("a")));
    EXPECT_EQ(view->property("shown").toInt(), 0);
    counter->set(3);
    EXPECT_EQ(view->property("shown").toInt(), 3) << "the view binds to the notifier's property";

    auto *handle = view->property("handle").value<QObject *>();
    handle->setProperty("key", QStringLiteral("b"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_container.exists(counterFamily(QStringLiteral("a")))) << "the old member was let go";
    EXPECT_TRUE(m_container.exists(counterFamily(QStringLiteral("b"))));
    EXPECT_EQ(view->property("shown").toInt(), 0);

    view.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_container.exists(counterFamily(QStringLiteral("b"))));
}

TEST_F(QmlHandleTest, AViewShowsLoadingAndErrorAndRetries)
{
    auto view = create(R"(
import QtQuick
import Dorvo.State
Item {
    property bool loading: name.notifier ? name.notifier.loading : false
    property string error: name.notifier ? name.notifier.errorMessage : ""
    function retry() { name.notifier.invalidate() }
    ProviderHandle { id: name; provider: "nameProvider" }
}
)");
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->property("loading").toBool());
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !view->property("loading").toBool(); }));
    EXPECT_EQ(view->property("error").toString(), QString());

    SlowNameNotifier::fail = true;
    QMetaObject::invokeMethod(view.get(), "retry");
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return view->property("loading").toBool(); }));
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !view->property("loading").toBool(); }));
    EXPECT_EQ(view->property("error").toString(), QStringLiteral("load failed"));
}

TEST_F(QmlHandleTest, AnUnknownNameIsAnErrorNotACrash)
{
    auto view = create(R"(
import QtQuick
import Dorvo.State
ProviderHandle { provider: "noSuchProvider" }
)");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->property("notifier").value<QObject *>(), nullptr);
    EXPECT_TRUE(view->property("error").toString().contains(QStringLiteral("noSuchProvider")));
}

}  // namespace
