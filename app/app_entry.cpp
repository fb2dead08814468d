#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/engine_api.h>
#include <dorvo/http_images/http_image_provider.h>
#include <dorvo/http_images/packaged_image_provider.h>
#include <dorvo/oidc/host_channels.h>
#include <dorvo/shell/app_state.h>
#include <dorvo/shell/desktop/desktop_actions.h>
#include <dorvo/shell/desktop/engine_services.h>
#include <dorvo/shell/downloads/downloads.h>
#include <dorvo/shell/services/channel_hosted_services.h>
#include <dorvo/shell/startup/app_startup.h>
#include <dorvo/shell/startup/engine_startup.h>
#include <dorvo/shell/startup/error_hooks.h>
#include <dorvo/ui_kit/theme.h>

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>

#include <memory>

#include "app_modules.h"

Q_LOGGING_CATEGORY(lcAppEntry, "dorvo.app")

extern "C" Q_DECL_EXPORT int dorvo_app_main(dorvo::engine::EngineApi *api)
{
    if (!api || !api->qmlEngine())
        return 1;
    // The whole client runs in the guarded zone: an error that escapes everything is logged.
    dorvo::shell::installUncaughtErrorZone();
    // Our theme tokens are drawn for the Basic style; Linux would otherwise pick Fusion. The
    // style has to be chosen before the first QtQuick.Controls import.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
        QQuickStyle::setStyle(QStringLiteral("Basic"));
    dorvo::engine::BinaryMessenger *messenger = api->messenger();
    dorvo::shell::setPlatformMessenger(messenger);
    dorvo::oidc::setHostMessenger(messenger);
    // What an on-premise configuration switches off: the analytics plugin and crash reporting.
    dorvo::shell::setAppHostedServices(std::make_shared<dorvo::shell::ChannelHostedServices>(
        std::make_shared<dorvo::shell::ChannelAnalyticsClient>(messenger)));
    // The downloads run as tasks of the transfer manager plugin.
    dorvo::shell::setAppTransferManagerClient(std::make_shared<dorvo::shell::ChannelTransferManagerClient>(messenger));
    // A download toast's "Open folder" shows the file in the desktop's file manager.
    dorvo::shell::setRevealFileFunction([](const QString &file, const QString &folder) {
        dorvo::shell::revealFile(file, folder);
    });
    dorvo::app::importQmlModules();
    QQmlEngine *engine = api->qmlEngine();
    engine->addImportPath(QStringLiteral("qrc:/"));
    // Pictures from the web reach views only through this provider (http and https, time-limited).
    dorvo::http_images::installHttpImageProvider(*engine);
    // Packaged logos and icons through a provider that names their format, so that showing one
    // loads no image plugin beyond its own.
    dorvo::http_images::installPackagedImageProvider(*engine);
    // The root view and everything it imports are read and compiled on the QML engine's loader
    // thread while this thread goes on with the start-up and waits for the plugins.
    auto *rootView = new QQmlComponent(engine, QUrl(QStringLiteral("qrc:/Dorvo/Shell/Startup/DorvoApp.qml")),
                                       QQmlComponent::Asynchronous, engine);
    // Inter as the application font and the icon fonts, before the first view is created.
    dorvo::ui_kit::initUiKit();
    // Views reach the engine's channels through the services of their own engine.
    dorvo::shell::EngineServices::install(*engine, std::make_unique<dorvo::shell::EngineServices>(messenger));

    // The view's content exists from the start, empty; the start-up runs the view tree into it.
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Dorvo/Shell/Startup/Main.qml")));
    QObject *root = component.createWithInitialProperties({{QStringLiteral("rootView"), QVariant::fromValue(rootView)}});
    auto *item = qobject_cast<QQuickItem *>(root);
    if (!item) {
        qCCritical(lcAppEntry) << "App's root view failed to load:" << component.errorString();
        delete root;
        return 2;
    }
    auto host = std::make_shared<dorvo::shell::EngineStartupHost>(*api, item);
    // Holds the first frame before the view has its content, then goes on asynchronously.
    dorvo::shell::runAppStartup(std::move(host));
    api->setRootItem(item);
    return 0;
}
