#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/engine_api.h>
#include <dorvo/shell/desktop/engine_services.h>
#include <dorvo/shell/app_state.h>
#include <dorvo/shell/desktop/desktop_actions.h>
#include <dorvo/shell/downloads/downloads.h>
#include <dorvo/shell/services/channel_hosted_services.h>
#include <dorvo/ui_kit/theme.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QLoggingCategory>

#include <memory>

#include "app_modules.h"

Q_LOGGING_CATEGORY(lcAppEntry, "dorvo.app")

extern "C" Q_DECL_EXPORT int dorvo_app_main(dorvo::engine::EngineApi *api)
{
    if (!api || !api->qmlEngine())
        return 1;
    // Our theme tokens are drawn for the Basic style; Linux would otherwise pick Fusion. The
    // style has to be chosen before the first QtQuick.Controls import.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
        QQuickStyle::setStyle(QStringLiteral("Basic"));
    dorvo::shell::setPlatformMessenger(api->messenger());
    // What an on-premise configuration switches off: the analytics plugin and crash reporting.
    dorvo::shell::setAppHostedServices(std::make_shared<dorvo::shell::ChannelHostedServices>(
        std::make_shared<dorvo::shell::ChannelAnalyticsClient>(api->messenger())));
    // A download toast's "Open folder" shows the file in the desktop's file manager.
    dorvo::shell::setRevealFileFunction([](const QString &file, const QString &folder) {
        dorvo::shell::revealFile(file, folder);
    });
    dorvo::app::importQmlModules();
    // Inter as the application font and the icon fonts, before the first view is created.
    dorvo::ui_kit::initUiKit();
    QQmlEngine *engine = api->qmlEngine();
    engine->addImportPath(QStringLiteral("qrc:/"));
    // Views reach the engine's channels through the services of their own engine.
    dorvo::shell::EngineServices::install(*engine, std::make_unique<dorvo::shell::EngineServices>(api->messenger()));

    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Dorvo/Shell/Main.qml")));
    QObject *root = component.create();
    auto *item = qobject_cast<QQuickItem *>(root);
    if (!item) {
        qCCritical(lcAppEntry) << "App's root view failed to load:" << component.errorString();
        delete root;
        return 2;
    }
    api->setRootItem(item);
    return 0;
}
