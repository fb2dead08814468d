#pragma once

#include "thread_server.h"

#include <dorvo/router/router.h>
#include <dorvo/shell/app_texts.h>
#include <dorvo/state/container.h>

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace dorvo::chat::testing {

/// The views' world for one test: a container with the app's router (a signed-in, online user)
/// and the session's client pointed at a thread stand-in, made the QML engine's container.
/// Each start() makes a fresh one; earlier ones live on until the bench goes, so views a test
/// left behind never reach a destroyed container.
class ThreadsBench : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The texts the views read.
    Q_PROPERTY(dorvo::shell::AppTexts *texts READ texts NOTIFY started)
    /// The router's current location.
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)

public:
    explicit ThreadsBench(QObject *parent = nullptr);
    ~ThreadsBench() override;

    shell::AppTexts *texts() const { return m_texts; }
    QString location() const;

    void classBegin() override {}
    void componentComplete() override;

    /// A fresh container and server, for a window of `windowWidth`.
    Q_INVOKABLE void start(double windowWidth = 1300, const QString &language = QStringLiteral("en"));
    /// The page for `token` ("" first): threads [{id, title, focusRoomId}], the next token
    /// ("" none), a status, failures before it answers and a delay in ms.
    Q_INVOKABLE void setPage(const QString &token, const QVariantList &threads, const QString &nextToken = {},
                             int status = 200, int failures = 0, int delayMs = 0);
    /// `count` threads "<prefix>0"... on the page for `token`.
    Q_INVOKABLE void setNamedPage(const QString &token, const QString &prefix, int count, const QString &nextToken = {});
    Q_INVOKABLE void setRenameStatus(int status);
    Q_INVOKABLE void setDeleteStatus(int status);
    /// A single thread is answered only after `ms` milliseconds.
    Q_INVOKABLE void setLookupDelay(int ms);
    /// The bodies of the renames so far, [[id, body], ...].
    Q_INVOKABLE QVariantList renames() const;
    /// The ids of the deletes so far.
    Q_INVOKABLE QStringList deletes() const;
    /// The page tokens asked for so far.
    Q_INVOKABLE QStringList pageRequests() const;
    /// Goes to `location`.
    Q_INVOKABLE void go(const QString &location);
    /// Makes the conversation of `threadId` (empty: the new chat) one whose answer failed, with
    /// one message in its history.
    Q_INVOKABLE void failConversation(const QString &threadId);
    /// Gives the conversation of `threadId` one message, without a failure.
    Q_INVOKABLE void addMessage(const QString &threadId);
    /// The number of messages in the history of `threadId`.
    Q_INVOKABLE int historySize(const QString &threadId);

signals:
    void started();
    void locationChanged();

private:
    state::Container *container() const { return m_containers.empty() ? nullptr : m_containers.back().get(); }

    std::vector<std::unique_ptr<state::Container>> m_containers;
    std::vector<state::Subscription> m_holds;
    std::unique_ptr<ThreadServer> m_server;
    std::vector<std::unique_ptr<ThreadServer>> m_oldServers;
    std::shared_ptr<router::Router> m_router;
    QMetaObject::Connection m_routerConnection;
    shell::AppTexts *m_texts = nullptr;
};

}  // namespace dorvo::chat::testing
