/*
 * Exposes the desktop actions to QML by forwarding to the functions in dorvo::shell and turning
 * their C++ results into values that QML can read. It keeps no state of its own.
 */
#include "dorvo/shell/desktop/desktop_qml.h"

#include "dorvo/shell/desktop/desktop_actions.h"
#include "dorvo/shell/desktop/desktop_services.h"
#include "dorvo/shell/desktop/drop_payload.h"

#include <QPointer>
#include <QVariantMap>

namespace dorvo::shell {

DesktopActions::DesktopActions(QObject *parent) : QObject(parent) {}

bool DesktopActions::openUrlExternally(const QString &url, const QString &failureText, QObject *context)
{
    // The QPointer turns null when the context object is destroyed, which suppresses a late toast.
    // hadCaller tells that case from a call made without a context, where the toast must still
    // appear.
    const QPointer<QObject> caller(context);
    const bool hadCaller = context != nullptr;
    return shell::openUrlExternally(url, failureText, [caller, hadCaller] { return !hadCaller || caller; });
}

// Unlike openUrlExternally, this shows no toast: the caller gets false both for a refused link and
// for a failed open.
bool DesktopActions::openLink(const QString &url)
{
    const std::optional<QUrl> link = openableLink(url);
    return link && desktopServices().openUrl(*link);
}

bool DesktopActions::openWithDefaultApplication(const QString &path)
{
    return shell::openWithDefaultApplication(path);
}

void DesktopActions::revealFile(const QString &filePath, const QString &folderPath)
{
    shell::revealFile(filePath, folderPath);
}

bool DesktopActions::launchMailto(const QString &address, const QString &body, const QString &subject)
{
    return shell::launchMailto(address, body, subject);
}

QVariant DesktopActions::readDropItemPayload(const QVariant &inAppData)
{
    const std::optional<MoveResourceDtoModel> payload = shell::readDropItemPayload(inAppData);
    // A variant holding nullptr reaches QML as null, while an empty QVariant would arrive as
    // undefined.
    if (!payload)
        return QVariant::fromValue(nullptr);
    return QVariantMap{{QStringLiteral("id"), payload->id},
                       {QStringLiteral("parentId"), payload->parentId ? QVariant(*payload->parentId) : QVariant()},
                       {QStringLiteral("name"), payload->name},
                       {QStringLiteral("type"), moveResourceTypeName(payload->type)}};
}

}  // namespace dorvo::shell

#include "dorvo/shell/desktop/moc_desktop_qml.cpp"
