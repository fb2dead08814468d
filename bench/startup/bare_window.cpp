// The yardstick of the start-up benchmark: the least a Qt Quick window can be, a title in a
// window of the client's size, reporting its first frame as the client does.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <chrono>
#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        Rectangle {
            width: 1280
            height: 800
            color: "white"
            Text { anchors.centerIn: parent; text: "dorvo AI"; font.pixelSize: 28 }
        }
    )", QUrl(QStringLiteral("bare_window.qml")));
    QObject *root = component.create();
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickView view(&engine, nullptr);
    view.setContent(QUrl(), &component, root);
    view.setTitle(QStringLiteral("dorvo AI"));
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [] {
        const auto now = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch());
        std::fprintf(stderr, "first frame at %.3f ms (monotonic clock)\n", now.count());
        std::fflush(stderr);
    }, Qt::SingleShotConnection);
    view.show();
    return application.exec();
}
