/*
 * Reaches the desktop through Qt and the session bus, and holds the one DesktopServices object
 * that the process uses. The object is created on first use unless setDesktopServices supplied
 * one. The mutex guards the pointer to it, not the calls made on it. showItem reports a failure at
 * once when there is no session bus, and later, from the event loop, when the reply is an error.
 */
#include "dorvo/shell/desktop/desktop_services.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>

#include <mutex>

namespace dorvo::shell {

bool SystemDesktopServices::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void SystemDesktopServices::showItem(const QUrl &fileUri, std::function<void()> onFailure)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (onFailure)
            onFailure();
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs, so the file is sent in encoded form, with a blank in its
    // name as %20.
    message << QStringList{QString::fromUtf8(fileUri.toEncoded())} << QString();
    // Asynchronous: a file manager that has to be started first must not stall the UI thread.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message));
    // The watcher has no parent and must live until the reply, so it deletes itself here.
    // deleteLater is needed because it is still emitting its signal.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [onFailure = std::move(onFailure)](QDBusPendingCallWatcher *call) {
                         if (call->isError() && onFailure)
                             onFailure();
                         call->deleteLater();
                     });
}

bool SystemDesktopServices::fileExists(const QString &path) const
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

bool SystemDesktopServices::directoryExists(const QString &path) const
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

namespace {

std::mutex g_servicesMutex;
std::shared_ptr<DesktopServices> g_services;

}  // namespace

DesktopServices &desktopServices()
{
    const std::lock_guard lock(g_servicesMutex);
    if (!g_services)
        g_services = std::make_shared<SystemDesktopServices>();
    // The lock ends with this call. Replacing the services can destroy the object behind the
    // reference, so fetch it for each use and do not store it.
    return *g_services;
}

void setDesktopServices(std::shared_ptr<DesktopServices> services)
{
    const std::lock_guard lock(g_servicesMutex);
    g_services = std::move(services);
}

}  // namespace dorvo::shell
