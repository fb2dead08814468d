/*
 * Connects the host's menu commands to the auto updater. Once the item is complete, it finds its
 * engine's services and sets a handler on the menu channel. A call then goes through
 * handleMenuBarCall to a coroutine, which answers when the update check has ended. The start-up
 * checks are a separate sequence that does not use the channel.
 */
#include "dorvo/shell/desktop/menu_bar.h"

#include "dorvo/shell/desktop/engine_services.h"

#include <dorvo/shell/app_logger.h>

namespace dorvo::shell {

QCoro::Task<void> checkForUpdatesNow(std::shared_ptr<AutoUpdaterClient> updater)
{
    // The feed URL is awaited first so that the check runs against it. If setting it throws, no
    // check is started.
    co_await updater->setFeedUrl(defaultUpdateFeedUrl());
    co_await updater->checkForUpdates(false);
}

QCoro::Task<void> startBackgroundUpdateChecks(std::shared_ptr<AutoUpdaterClient> updater)
{
    co_await updater->setFeedUrl(defaultUpdateFeedUrl());
    co_await updater->checkForUpdates(true);
    co_await updater->setScheduledCheckInterval(kUpdateCheckIntervalSeconds);
}

namespace {

// Arguments by value: the call outlives the handler's stack frame.
QCoro::Task<void> answerCheckForUpdates(engine::MethodResult result, std::shared_ptr<AutoUpdaterClient> updater)
{
    // Nobody awaits this coroutine, so a failure has to be turned into an answer here. Otherwise
    // the host would get no reply to its call.
    try {
        co_await checkForUpdatesNow(std::move(updater));
        result.success();
    } catch (const std::exception &error) {
        result.error(QStringLiteral("check-failed"), QString::fromUtf8(error.what()));
    }
}

}  // namespace

void handleMenuBarCall(const engine::MethodCall &call, engine::MethodResult result,
                       std::shared_ptr<AutoUpdaterClient> updater)
{
    // Without an updater even "checkForUpdates" is answered as not implemented.
    if (call.method == QLatin1String("checkForUpdates") && updater) {
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its Task object.
        answerCheckForUpdates(std::move(result), std::move(updater));
        return;
    }
    result.notImplemented(QStringLiteral("Unsupported macOS menu action: ") + call.method);
}

MenuBarChannelHost::MenuBarChannelHost(QQuickItem *parent) : QQuickItem(parent) {}

MenuBarChannelHost::~MenuBarChannelHost()
{
    // The pointer is null if the messenger was destroyed first or never found, and then there is
    // no handler to remove.
    if (m_messenger)
        engine::MethodChannel(m_messenger, QString::fromLatin1(kMenuBarChannel)).setMethodCallHandler({});
}

void MenuBarChannelHost::componentComplete()
{
    QQuickItem::componentComplete();
    // The engine is looked up here because the item is not yet tied to a QML engine in its
    // constructor.
    EngineServices *services = EngineServices::forObject(this);
    if (!services || !services->messenger()) {
        appLogger().warning(QStringLiteral("The menu-bar channel has no engine messenger"));
        return;
    }
    m_messenger = services->messenger();
    // The handler captures the updater and not the item, so a check that is still running does not
    // depend on the item's lifetime.
    const std::shared_ptr<AutoUpdaterClient> updater = services->autoUpdater();
    engine::MethodChannel(m_messenger, QString::fromLatin1(kMenuBarChannel))
        .setMethodCallHandler([updater](const engine::MethodCall &call, engine::MethodResult result) {
            handleMenuBarCall(call, std::move(result), updater);
        });
}

}  // namespace dorvo::shell

#include "dorvo/shell/desktop/moc_menu_bar.cpp"
