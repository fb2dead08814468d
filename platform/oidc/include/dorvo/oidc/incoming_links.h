#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

namespace dorvo::engine {
class BinaryMessenger;
}

namespace dorvo::oidc {

/// Links the desktop hands to the client (the set-up links), as they arrive from the host. Links
/// that came before anyone listened are held by the host and arrive once this object exists.
class IncomingLinks : public QObject {
    Q_OBJECT
public:
    /// Listens on the host's links channel on `messenger`; with none it only forwards what is
    /// emitted on it (tests).
    explicit IncomingLinks(engine::BinaryMessenger *messenger, QObject *parent = nullptr);
    /// Stops listening.
    ~IncomingLinks() override;

    /// App's links, over the installed host messenger (see setHostMessenger); created on the first
    /// call and living as long as that messenger. Null before a messenger is installed.
    static IncomingLinks *instance();

signals:
    /// A link arrived.
    void linkReceived(const QUrl &url);

private:
    QPointer<engine::BinaryMessenger> m_messenger;
};

}  // namespace dorvo::oidc
