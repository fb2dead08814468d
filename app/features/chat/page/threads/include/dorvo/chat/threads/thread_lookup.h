#pragma once

#include <dorvo/chat/state/chat_threads.h>
#include <dorvo/state/container.h>
#include <dorvo/state/qml_container_slot.h>
#include <dorvo/ui_kit/result_handler.h>

#include <QCoroQmlTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace dorvo::chat {

/// A view's hold on one thread by id (from the list, the thread map or the server), and the
/// operations views start for a thread outside the list: resetting a failed conversation before
/// the new chat opens.
class ThreadLookup : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The container to hold in; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)
    /// The thread; empty holds nothing.
    Q_PROPERTY(QString threadId READ threadId WRITE setThreadId NOTIFY threadIdChanged)
    /// True while the thread is being looked up.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    /// True when the lookup failed.
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    /// True when the lookup has a value (a thread, or none).
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY changed)
    /// True when the thread exists.
    Q_PROPERTY(bool found READ found NOTIFY changed)
    /// The thread's title (empty while it has none or none is known).
    Q_PROPERTY(QString title READ title NOTIFY changed)
    /// The thread as the list shows it: {id, title, focusRoomId}, or an empty map.
    Q_PROPERTY(QVariantMap thread READ thread NOTIFY changed)

public:
    explicit ThreadLookup(QObject *parent = nullptr);
    ~ThreadLookup() override;

    state::Container *container() const { return m_container; }
    void setContainer(state::Container *container);
    QString threadId() const { return m_threadId; }
    void setThreadId(const QString &threadId);
    bool loading() const;
    bool failed() const;
    bool hasValue() const;
    bool found() const;
    QString title() const;
    QVariantMap thread() const;

    void classBegin() override {}
    void componentComplete() override;

    /// When the conversation of `threadId` (empty: the new chat) ended with an error, empties its
    /// history, so the new chat starts clean; leaves it alone otherwise.
    Q_INVOKABLE QCoro::QmlTask resetFailedConversation(const QString &threadId);

signals:
    void containerChanged();
    void threadIdChanged();
    void changed();

private:
    void attach();
    std::optional<api::ChatThreadDto> value() const;
    QCoro::Task<ui_kit::UiResult> resetIfFailed(std::optional<QString> threadId);

    state::QmlContainerSlot m_container{[this] { attach(); }};
    QString m_threadId;
    QPointer<ChatThreadNotifier> m_notifier;
    state::Subscription m_hold;
    QMetaObject::Connection m_connection;
};

}  // namespace dorvo::chat
