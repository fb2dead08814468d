#pragma once

#include <dorvo/state/container.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace dorvo::chat {

/// A chat page's view of its focus room: whether it loads and its title once loaded.
class FocusRoomTitle : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The container to hold in; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)
    /// The room, or empty for none.
    Q_PROPERTY(QString focusRoomId READ focusRoomId WRITE setFocusRoomId NOTIFY focusRoomIdChanged)
    /// True while the room loads (without an earlier value).
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    /// True when the room is known.
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    /// The room's title, empty unless loaded.
    Q_PROPERTY(QString title READ title NOTIFY changed)

public:
    explicit FocusRoomTitle(QObject *parent = nullptr);
    ~FocusRoomTitle() override;

    state::Container *container() const { return m_container; }
    void setContainer(state::Container *container);
    QString focusRoomId() const { return m_focusRoomId; }
    void setFocusRoomId(const QString &focusRoomId);
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    QString title() const { return m_title; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void containerChanged();
    void focusRoomIdChanged();
    void changed();

private:
    void listen();
    void update(bool loading, bool loaded, const QString &title);

    QPointer<state::Container> m_container;
    QString m_focusRoomId;
    bool m_complete = false;
    bool m_loading = false;
    bool m_loaded = false;
    QString m_title;
    state::Subscription m_room;
};

}  // namespace dorvo::chat
