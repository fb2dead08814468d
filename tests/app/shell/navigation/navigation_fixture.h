#pragma once

#include <dorvo/router/router.h>
#include <dorvo/shell/app_texts.h>
#include <dorvo/state/container.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace dorvo::shell::testing {

/// The app's router in a container of a signed-in, online user whose personal space is
/// "personal-space", made the QML engine's container for the views of one test. Each start()
/// makes a fresh one; the earlier ones live on until the fixture goes, so views that a test
/// left behind never reach a destroyed container.
class NavigationFixture : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The router of the current container.
    Q_PROPERTY(dorvo::router::Router *router READ router NOTIFY started)
    /// The texts the views read.
    Q_PROPERTY(dorvo::shell::AppTexts *texts READ texts NOTIFY started)
    /// The current container.
    Q_PROPERTY(dorvo::state::Container *container READ container NOTIFY started)

public:
    explicit NavigationFixture(QObject *parent = nullptr);
    ~NavigationFixture() override;

    router::Router *router() const { return m_router.get(); }
    AppTexts *texts() const { return m_texts; }
    state::Container *container() const { return m_containers.empty() ? nullptr : m_containers.back().get(); }

    void classBegin() override {}
    void componentComplete() override;

    /// A fresh container with the window width the routes decide by and the texts' language.
    Q_INVOKABLE void start(double windowWidth, const QString &language = QStringLiteral("en"));
    /// Goes to `location` and lets the queued location notices run.
    Q_INVOKABLE void go(const QString &location);
    /// The knowledge browser's history and position.
    Q_INVOKABLE QStringList knowledgeHistory() const;
    Q_INVOKABLE int knowledgeIndex() const;
    /// How often the chat lists and the knowledge spaces were asked to load again.
    Q_INVOKABLE int chatListsReloads() const;
    Q_INVOKABLE int knowledgeSpacesReloads() const;
    /// The messages the application logger received since the last start().
    Q_INVOKABLE QStringList logMessages() const { return m_messages; }

signals:
    void started();

private:
    std::vector<std::unique_ptr<state::Container>> m_containers;
    std::shared_ptr<router::Router> m_router;
    QPointer<AppTexts> m_texts;
    QStringList m_messages;
    int m_listener = 0;
};

}  // namespace dorvo::shell::testing
