#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

#include "app_modules.h"

// Qt Quick Test binaries load App's QML modules from its resources, exactly as the engine does.
class QuickTestSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        dorvo::app::importQmlModules();
        QQuickStyle::setStyle(QStringLiteral("Basic"));
    }
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/")); }
};

QUICK_TEST_MAIN_WITH_SETUP(dorvo, QuickTestSetup)

#include "quick_test_main.moc"
