#pragma once

#include "dorvo/chat/threads/thread_list_model.h"

#include <dorvo/chat/state/chat_threads.h>
#include <dorvo/state/container.h>
#include <dorvo/state/qml_container_slot.h>
#include <dorvo/ui_kit/result_handler.h>

#include <QCoroQmlTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace dorvo::chat {

/// What the recent threads list decides besides drawing: which of its states shows, which rows
/// animate in, when the next page is asked for (the list fills its height by itself and loads
/// near its end), how long a further page that keeps failing waits before it is asked again,
/// and the reloads (pull to refresh, the error view's retry; a second tap on Chat reloads the list
/// through the navigation shell, which invalidates it).
class RecentThreadsController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The container to hold the thread list in; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)
    /// The thread list, null until the element is complete.
    Q_PROPERTY(dorvo::chat::ChatThreadPaginationNotifier *list READ list NOTIFY listChanged)
    /// The rows: while the list is loaded, its threads (roles threadId, title, focusRoomId, thread).
    Q_PROPERTY(QAbstractItemModel *model READ model CONSTANT)
    /// "loading", "error", "empty" or "loaded".
    Q_PROPERTY(QString phase READ phase NOTIFY phaseChanged)
    /// The first page's failure as the kit's error views read it ({family, message}), or null.
    Q_PROPERTY(QVariant loadError READ loadError NOTIFY phaseChanged)
    /// Rows from this index on animate in when they are built.
    Q_PROPERTY(int animatedCount READ animatedCount NOTIFY animatedCountChanged)
    /// The list view: its pending layout is done before the list decides whether its rows fill it.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)
    /// Set by the view: its rows do not fill its height (and its height is known).
    Q_PROPERTY(bool contentFits READ contentFits WRITE setContentFits NOTIFY contentFitsChanged)
    /// How long the list waits before it asks again for a further page that failed; 0 while
    /// nothing failed.
    Q_PROPERTY(int retryDelay READ retryDelay NOTIFY retryDelayChanged)

public:
    /// The first wait after a failed further page; it doubles with each failure in a row.
    static constexpr std::chrono::milliseconds kFirstRetryDelay{1000};
    /// The longest wait.
    static constexpr std::chrono::milliseconds kMaxRetryDelay{30000};
    /// The wait after `failures` failed further pages in a row (none for 0).
    static std::chrono::milliseconds retryDelayAfter(int failures, std::chrono::milliseconds first = kFirstRetryDelay,
                                                     std::chrono::milliseconds max = kMaxRetryDelay);

    explicit RecentThreadsController(QObject *parent = nullptr);
    ~RecentThreadsController() override;

    state::Container *container() const { return m_container; }
    void setContainer(state::Container *container);
    ChatThreadPaginationNotifier *list() const { return m_list; }
    QAbstractItemModel *model() const { return m_model; }
    QString phase() const { return m_phase; }
    QVariant loadError() const;
    int animatedCount() const { return m_animatedCount; }
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    bool contentFits() const { return m_contentFits; }
    void setContentFits(bool fits);
    int retryDelay() const { return static_cast<int>(m_retryDelay.count()); }

    /// Shortens the waits (tests); the rule stays: double from `first` up to `max`.
    void setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds max);

    void classBegin() override {}
    void componentComplete() override;

    /// The view scrolled to within 200 px of its end: asks for the next page at once, unless one
    /// loads or none is left.
    Q_INVOKABLE void scrolledNearEnd();
    /// Loads the list again from its first page and settles once it has its new value (a failure
    /// settles too: the list then shows its error).
    Q_INVOKABLE QCoro::QmlTask refresh();

signals:
    void containerChanged();
    void listChanged();
    void phaseChanged();
    void animatedCountChanged();
    void viewChanged();
    void contentFitsChanged();
    void retryDelayChanged();

private:
    void attach();
    void onListChanged();
    void scheduleCheck();
    void afterFrame();
    void setAnimatedCount(int count);
    void setRetryDelay(std::chrono::milliseconds delay);
    QCoro::Task<void> loadNextPage();
    QCoro::Task<ui_kit::UiResult> reload();

    state::QmlContainerSlot m_container{[this] { attach(); }};
    QPointer<ChatThreadPaginationNotifier> m_list;
    state::Subscription m_hold;
    QMetaObject::Connection m_listConnection;
    ThreadListModel *m_model = new ThreadListModel(this);
    QString m_phase = QStringLiteral("loading");
    int m_animatedCount = 0;
    QPointer<QQuickItem> m_view;
    bool m_contentFits = false;
    bool m_checkScheduled = false;
    bool m_requesting = false;
    int m_failures = 0;
    std::chrono::milliseconds m_retryDelay{0};
    std::chrono::milliseconds m_firstRetryDelay = kFirstRetryDelay;
    std::chrono::milliseconds m_maxRetryDelay = kMaxRetryDelay;
    QTimer m_retryTimer;
};

}  // namespace dorvo::chat
