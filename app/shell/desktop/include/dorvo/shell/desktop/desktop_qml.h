#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace dorvo::shell {

/// The desktop actions for views, as the singleton `Desktop`.
class DesktopActions : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Desktop)
    QML_SINGLETON

public:
    explicit DesktopActions(QObject *parent = nullptr);

    /// Opens a web link; a refused or unopened link shows `failureText` as an error toast while
    /// `context` (the calling item) still exists.
    Q_INVOKABLE bool openUrlExternally(const QString &url, const QString &failureText, QObject *context = nullptr);
    /// Opens a link in its default way without a toast (inline link texts); still only http,
    /// https and mailto.
    Q_INVOKABLE bool openLink(const QString &url);
    /// Opens a local file or folder with its default application.
    Q_INVOKABLE bool openWithDefaultApplication(const QString &path);
    /// Shows a file in the file manager, or its folder when the file is gone.
    Q_INVOKABLE void revealFile(const QString &filePath, const QString &folderPath);
    /// Starts a new e-mail.
    Q_INVOKABLE bool launchMailto(const QString &address, const QString &body, const QString &subject);
    /// The payload of a dropped item as a map with id, parentId, name and type; null when none.
    Q_INVOKABLE QVariant readDropItemPayload(const QVariant &inAppData);
};

}  // namespace dorvo::shell
