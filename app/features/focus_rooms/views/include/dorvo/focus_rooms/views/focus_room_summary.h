#pragma once

#include <dorvo/state/element.h>
#include <dorvo/state/qml_container_slot.h>

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace dorvo::focus_rooms {

/// One focus room as a screen names it (the composer's welcome, the chat page's title): held by
/// its id while the element lives. A reload keeps the title it had.
class FocusRoomSummary : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The room's id; empty holds nothing.
    Q_PROPERTY(QString focusRoomId READ focusRoomId WRITE setFocusRoomId NOTIFY focusRoomIdChanged)
    /// True while the room is being loaded.
    Q_PROPERTY(bool loading READ loading NOTIFY roomChanged)
    /// True when the last load of the room failed.
    Q_PROPERTY(bool failed READ failed NOTIFY roomChanged)
    /// True when the room is known.
    Q_PROPERTY(bool loaded READ loaded NOTIFY roomChanged)
    /// The room's title once loaded, else empty.
    Q_PROPERTY(QString title READ title NOTIFY roomChanged)

public:
    explicit FocusRoomSummary(QObject *parent = nullptr);
    ~FocusRoomSummary() override;

    QString focusRoomId() const { return m_focusRoomId; }
    void setFocusRoomId(const QString &focusRoomId);
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    bool loaded() const { return !m_loading && !m_failed && m_known; }
    QString title() const { return m_title; }

    void classBegin() override {}
    void componentComplete() override { m_container.complete(this); }

signals:
    void focusRoomIdChanged();
    void roomChanged();

private:
    void attach();
    void update(bool loading, bool failed, bool known, const QString &title);

    state::QmlContainerSlot m_container;
    QString m_focusRoomId;
    bool m_loading = false;
    bool m_failed = false;
    bool m_known = false;
    QString m_title;
    state::Subscription m_room;
};

}  // namespace dorvo::focus_rooms
