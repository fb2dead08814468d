#pragma once

#include "dorvo/shell/navigation/scroll_controllers.h"

#include <dorvo/router/router.h>
#include <dorvo/state/container.h>
#include <dorvo/state/notifier.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace dorvo::shell {

/// Counts requests to load a list again. A provider that must load afresh when asked watches
/// one of these; each request changes the count and so rebuilds it.
class ReloadRequestNotifier : public state::Notifier<int> {
public:
    /// Asks every watcher to build again.
    void request() { setState(state() + 1); }

protected:
    int build() override { return 0; }
};

/// Asked when the user taps the current Chat section again: the chat's thread list and the focus
/// rooms list watch it, so both load again.
extern const state::NotifierProvider<ReloadRequestNotifier> chatListsReloadProvider;
/// Asked when the user taps the current Knowledge section again on a wide window: the knowledge
/// browser's list of spaces watches it, so it loads again.
extern const state::NotifierProvider<ReloadRequestNotifier> knowledgeSpacesReloadProvider;

/// The navigation shell's logic: what a tap on a section does, and which scroll view the shell's
/// primary scroll controller follows (the last one attached to the current page's controller).
/// The sections are, by branch index: 0 Chat, 1 Knowledge, 2 Settings, 3 developer.
class NavigationShellController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The container to take the router from; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)
    /// The shown branch (the shell route's branch index).
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    /// True on narrow windows (up to the end of the tablet breakpoint).
    Q_PROPERTY(bool narrow READ narrow WRITE setNarrow NOTIFY narrowChanged)
    /// The scroll controller a second tap scrolls.
    Q_PROPERTY(dorvo::shell::ScrollController *primaryScrollController READ primaryScrollController CONSTANT)
    /// The current page's location key (the innermost match's location, no query).
    Q_PROPERTY(QString locationKey READ locationKey NOTIFY locationKeyChanged)

public:
    explicit NavigationShellController(QObject *parent = nullptr);
    ~NavigationShellController() override;

    state::Container *container() const { return m_container; }
    void setContainer(state::Container *container);
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    bool narrow() const { return m_narrow; }
    void setNarrow(bool narrow);
    ScrollController *primaryScrollController() const { return m_primary; }
    QString locationKey() const { return m_locationKey; }

    void classBegin() override {}
    void componentComplete() override;

    /// The tab handler: the bottom bar and the rail call it with the index of the tapped section.
    Q_INVOKABLE void onShellTabSelected(int index);
    /// Starts a new chat (the rail's logo).
    Q_INVOKABLE void goToNewChat();
    /// Goes to the settings (the rail's settings button).
    Q_INVOKABLE void goToSettings();

signals:
    void containerChanged();
    void currentIndexChanged();
    void narrowChanged();
    void locationKeyChanged();
    /// Chat was tapped again: the chat lists load again (chatListsReloadProvider was asked).
    void chatListsReloadRequested();
    /// Knowledge was tapped again on a wide window: the spaces load again
    /// (knowledgeSpacesReloadProvider was asked).
    void knowledgeSpacesReloadRequested();

private:
    void acquire();
    void updateLocationKey();
    void scheduleFollow();
    void followCurrentPage();
    void go(const QString &location);

    QPointer<state::Container> m_container;
    std::shared_ptr<router::Router> m_router;
    ScrollController *m_primary;
    std::shared_ptr<ScrollController> m_pageController;
    state::Subscription m_pageHold;
    QMetaObject::Connection m_routerConnection;
    QMetaObject::Connection m_pageConnection;
    QString m_locationKey;
    int m_currentIndex = 0;
    bool m_narrow = false;
    bool m_complete = false;
    bool m_followScheduled = false;
};

}  // namespace dorvo::shell
