#pragma once

#include <dorvo/state/element.h>
#include <dorvo/state/qml_container_slot.h>

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace dorvo::focus_rooms {
class FocusRoomByIdNotifier;
}

namespace dorvo::chat {

/// The focus room that the composer's welcome part greets with: held by its id while the element
/// lives, with the three states the welcome part tells apart.
class WelcomeFocusRoom : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The room's id; empty holds nothing.
    Q_PROPERTY(QString focusRoomId READ focusRoomId WRITE setFocusRoomId NOTIFY focusRoomIdChanged)
    /// True while the room is being loaded.
    Q_PROPERTY(bool loading READ loading NOTIFY roomChanged)
    /// True when the last load of the room failed.
    Q_PROPERTY(bool failed READ failed NOTIFY roomChanged)
    /// The room's title once loaded, else empty.
    Q_PROPERTY(QString title READ title NOTIFY roomChanged)

public:
    explicit WelcomeFocusRoom(QObject *parent = nullptr);
    ~WelcomeFocusRoom() override;

    QString focusRoomId() const { return m_focusRoomId; }
    void setFocusRoomId(const QString &focusRoomId);
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    QString title() const { return m_title; }

    void classBegin() override {}
    void componentComplete() override { m_container.complete(this); }

signals:
    void focusRoomIdChanged();
    void roomChanged();

private:
    void attach();
    void update(bool loading, bool failed, const QString &title);

    state::QmlContainerSlot m_container;
    QString m_focusRoomId;
    bool m_loading = false;
    bool m_failed = false;
    QString m_title;
    state::Subscription m_room;
};

}  // namespace dorvo::chat
