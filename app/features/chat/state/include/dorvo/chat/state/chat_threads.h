#pragma once

#include <dorvo/api/client/response_model.h>
#include <dorvo/api/model/chat.h>
#include <dorvo/http/request_scope.h>
#include <dorvo/state/family.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/qml_base.h>

#include <QCoroQmlTask>
#include <QHash>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <optional>
#include <vector>

namespace dorvo::chat {

/// The thread list: the threads shown, newest activity first, and where paging stands.
struct ChatThreadPaginationState {
    std::vector<api::ChatThreadDto> items;
    std::optional<QString> nextPageToken;
    bool hasReachedMax = false;
    bool isLoadingMore = false;
    QString sort = QStringLiteral("-updatedAt");
    int pageSize = 20;

    bool operator==(const ChatThreadPaginationState &) const = default;
    /// "ChatThreadPaginationState(items: [...], nextPageToken: ..., hasReachedMax: ..., ...)".
    QString toString() const;
};
/// Combines the type, the items one by one and the other fields.
size_t qHash(const ChatThreadPaginationState &state, size_t seed = 0);

/// The user's chat threads, loaded page by page (20, sorted "-updatedAt") and kept newest first.
/// Threads a stream creates go to the top at once; renames and deletes show before the server
/// answers and are undone for that one thread when it refuses.
class ChatThreadPaginationNotifier
    : public DORVO_QML_BASE(dorvo::state::AsyncNotifierBase, state::AsyncNotifier<ChatThreadPaginationState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through ChatThreadListHandle")
    /// The threads: {id, title, focusRoomId, focusRoomTitle, updatedAt (ms since the epoch)}.
    Q_PROPERTY(QVariantList items READ itemsForView NOTIFY stateChanged)
    /// True when no further page exists.
    Q_PROPERTY(bool hasReachedMax READ hasReachedMax NOTIFY stateChanged)
    /// True while a next page loads.
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY stateChanged)

public:
    QVariantList itemsForView() const;
    bool hasReachedMax() const;
    bool isLoadingMore() const;

    /// Loads the next page (nothing without a list, at its end or while one loads).
    QCoro::Task<void> loadMore();
    /// Puts a thread a stream created first and marks it as streaming.
    void addThread(const api::ChatThreadDto &thread);
    /// Moves a thread that just got an answer to the top (and touches its map entry).
    void bumpThread(const QString &threadId);
    /// Renames a thread; with `updateRemote` false (a title from the stream) nothing is sent.
    QCoro::Task<api::UiResponseModel> updateTitle(QString threadId, QString title, bool updateRemote = true);
    /// Deletes a thread.
    QCoro::Task<api::UiResponseModel> deleteThread(QString threadId);

    /// loadMore for views.
    Q_INVOKABLE void requestMore();
    /// updateTitle for views; settles with a UiResult.
    Q_INVOKABLE QCoro::QmlTask rename(const QString &threadId, const QString &title);
    /// deleteThread for views; settles with a UiResult.
    Q_INVOKABLE QCoro::QmlTask remove(const QString &threadId);

protected:
    QCoro::Task<ChatThreadPaginationState> load(state::Ref ref) override;

private:
    http::RequestScope m_scope;
    // Threads added while the list's page loads, newest first: the page does not replace them.
    std::vector<api::ChatThreadDto> m_addedWhileLoading;
    bool m_pageLoading = false;
};

/// Single threads that are not (yet) in the list, by id; lives with the app.
class ChatThreadMapNotifier : public state::Notifier<std::map<QString, api::ChatThreadDto>> {
public:
    /// Replaces the entry of the thread's id.
    void put(const api::ChatThreadDto &thread);
    /// A present entry gets the title and is touched now.
    void setTitle(const QString &id, const QString &title);
    /// A present entry is touched now.
    void bump(const QString &id);
    /// Removes a present entry.
    void remove(const QString &id);
    /// The entry of `id`, or none.
    std::optional<api::ChatThreadDto> find(const QString &id) const;

protected:
    std::map<QString, api::ChatThreadDto> build() override { return {}; }
};

/// One thread by id: from the list, else from the thread map, else fetched from the server once
/// (and then kept in the thread map). None when the server has no body for it.
class ChatThreadNotifier : public state::AsyncNotifier<std::optional<api::ChatThreadDto>> {
public:
    explicit ChatThreadNotifier(QString threadId) : m_threadId(std::move(threadId)) {}

protected:
    QCoro::Task<std::optional<api::ChatThreadDto>> load(state::Ref ref) override;

private:
    QString m_threadId;
    http::RequestScope m_scope;
};

/// The thread list.
extern const state::NotifierProvider<ChatThreadPaginationNotifier> chatThreadPaginationProvider;
/// The thread map.
extern const state::NotifierProvider<ChatThreadMapNotifier> chatThreadMapProvider;
/// The lookup of one thread.
extern const state::NotifierProviderFamily<ChatThreadNotifier, QString> chatThreadProvider;

/// The current time as the client stamps local changes.
api::DateTime localNow();

}  // namespace dorvo::chat
