/*
 * Holds the user's chat threads in a paged list and in a map of threads known without that list; a
 * notifier for a single thread looks in the list, then in the map, and then asks the server.
 * Renames and deletes change list and map at once and are sent afterwards; if the request fails,
 * only the thread concerned is put back. Threads created by streams go to the front and survive a
 * first page that is still on its way. A change works on a copy of the state, so after an await
 * the state has to be read again before it is set.
 */
#include "dorvo/chat/state/chat_threads.h"

#include "chat_texts.h"
#include "dorvo/chat/state/message_state.h"

#include <dorvo/api/client/api_exception.h>
#include <dorvo/api/client/endpoints/chat.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/state/qml_operation.h>

#include <QDateTime>
#include <QVariantMap>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace dorvo::chat {

using shell::appLogger;
using shell::LogError;

namespace {

// A rename or delete the server refused, after its rollback: logged, and the result the view shows.
api::UiResponseModel threadChangeFailed(std::exception_ptr failure, const QString &apiLog, const QString &otherLog,
                                        const char *function)
{
    // Rethrowing here lets rename and delete share one set of handlers. The narrower ApiException
    // comes first, since its result is built from the error itself; other failures get the general
    // text at the end.
    try {
        std::rethrow_exception(failure);
    } catch (const api::ApiException &error) {
        appLogger().error(apiLog, LogError(error));
        return api::uiResponseFromApiException(error);
    } catch (const std::exception &error) {
        appLogger().error(otherLog, LogError(error), detail::stackOf(function));
    }
    return detail::failure(&shell::AppLocalizations::chatAnErrorOccurred);
}

QString orNull(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("null");
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool hasId(const api::ChatThreadDto &thread, const QString &id)
{
    return thread.id() == id.toStdString();
}

// The first page's or a next page's paging fields.
void applyPage(ChatThreadPaginationState &state, const std::optional<api::PagedChatThreadDto> &page)
{
    // A missing page, no next page or a missing token all end the paging. With hasNextPage true
    // but no token, hasReachedMax is still true, because a request without a token is what the
    // first load sends.
    state.nextPageToken = page && page->nextPageToken() ? std::optional(QString::fromStdString(*page->nextPageToken()))
                                                        : std::nullopt;
    state.hasReachedMax = !page || !page->hasNextPage() || !page->nextPageToken();
}

// Stable, so threads with the same time keep their order.
void sortNewestFirst(std::vector<api::ChatThreadDto> &items)
{
    std::stable_sort(items.begin(), items.end(), [](const api::ChatThreadDto &a, const api::ChatThreadDto &b) {
        return a.updatedAt().compareTo(b.updatedAt()) > 0;
    });
}

// The time comes from this device's clock, so the new position holds until server data replaces
// it. Without a title only the time changes.
api::ChatThreadDto touched(const api::ChatThreadDto &thread, const std::optional<QString> &title = std::nullopt)
{
    return thread.rebuild([&title](api::ChatThreadDtoBuilder &b) {
        if (title)
            b.setTitle(title->toStdString());
        b.setUpdatedAt(localNow());
    });
}

// Where a thread stood in the list, told by its neighbours, so that it can go back there after
// other threads arrived or left meanwhile.
struct Placement {
    std::size_t index = 0;
    std::optional<std::string> before;  // the id that followed it
    std::optional<std::string> after;   // the id that preceded it
};

// For the items A, B, C and the id of B this gives index 1, before = C and after = A. At either
// end of the list the missing neighbour stays unset.
std::optional<Placement> placementOf(const std::vector<api::ChatThreadDto> &items, const QString &id)
{
    const auto found = std::find_if(items.begin(), items.end(), [&id](const auto &t) { return hasId(t, id); });
    if (found == items.end())
        return std::nullopt;
    Placement placement;
    placement.index = static_cast<std::size_t>(found - items.begin());
    if (found + 1 != items.end())
        placement.before = (found + 1)->id();
    if (found != items.begin())
        placement.after = (found - 1)->id();
    return placement;
}

// Tries the thread that followed, then the one that preceded, and the old index last. If B left A,
// B, C and D then came in front, the list is D, A, C and B goes before C: D, A, B, C. The old
// index 1 would have given D, B, A, C.
void insertAt(std::vector<api::ChatThreadDto> &items, const api::ChatThreadDto &thread, const Placement &placement)
{
    // An unset id and an id no longer in the list both give end(), which sends the search to the
    // next fallback.
    const auto byId = [&items](const std::optional<std::string> &id) {
        return id ? std::find_if(items.begin(), items.end(), [&id](const auto &t) { return t.id() == *id; })
                  : items.end();
    };
    if (auto next = byId(placement.before); next != items.end()) {
        items.insert(next, thread);
    } else if (auto previous = byId(placement.after); previous != items.end()) {
        items.insert(previous + 1, thread);
    } else {
        // The index is limited to the current size: an old index of 5 in a list of 2 appends at
        // the end.
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(placement.index, items.size())), thread);
    }
}

}  // namespace

api::DateTime localNow()
{
    return api::DateTime::nowUtc().toLocal();
}

QString ChatThreadPaginationState::toString() const
{
    QStringList texts;
    for (const auto &item : items)
        texts.append(QString::fromStdString(item.toString()));
    return QStringLiteral("ChatThreadPaginationState(items: [") + texts.join(QStringLiteral(", ")) +
           QStringLiteral("], nextPageToken: ") + orNull(nextPageToken) + QStringLiteral(", hasReachedMax: ") +
           boolText(hasReachedMax) + QStringLiteral(", isLoadingMore: ") + boolText(isLoadingMore) +
           QStringLiteral(", sort: ") + sort + QStringLiteral(", pageSize: ") + QString::number(pageSize) +
           QLatin1Char(')');
}

size_t qHash(const ChatThreadPaginationState &state, size_t seed)
{
    seed = qHashMulti(seed, QStringLiteral("ChatThreadPaginationState"));
    for (const auto &item : state.items)
        seed = qHashMulti(seed, item.hashCode());
    // Whether a token exists is hashed as well, so an absent token and an empty one give different
    // input.
    return qHashMulti(seed, state.nextPageToken.value_or(QString()), state.nextPageToken.has_value(),
                      state.hasReachedMax, state.isLoadingMore, state.sort, state.pageSize);
}

QCoro::Task<ChatThreadPaginationState> ChatThreadPaginationNotifier::load(state::Ref ref)
{
    m_addedWhileLoading.clear();
    // While this is set, addThread also keeps its threads in m_addedWhileLoading, because the
    // finished page replaces the state that addThread wrote.
    m_pageLoading = true;
    try {
        const std::shared_ptr<api::ApiClient> client = ref.watch(shell::apiClientProvider);
        const auto response = co_await api::ChatApi::create(*client).listChatThreads(m_scope);
        ChatThreadPaginationState state;
        if (response.data)
            state.items = response.data->items();
        applyPage(state, response.data);
        // Threads that streams created while the page was on its way stay in the list: the page
        // may have been read before they existed. `this` lives while the build is current.
        if (ref.mounted()) {
            m_pageLoading = false;
            std::vector<api::ChatThreadDto> added;
            for (const auto &thread : std::exchange(m_addedWhileLoading, {})) {
                const bool inPage = std::any_of(state.items.begin(), state.items.end(),
                                                [&thread](const auto &t) { return t.id() == thread.id(); });
                if (!inPage)
                    added.push_back(thread);
            }
            // The kept threads are already newest first and go in front as a block. With a page of
            // A, B and kept threads C, A, the copy of A is skipped and the list becomes C, A, B.
            state.items.insert(state.items.begin(), added.begin(), added.end());
        }
        co_return state;
    } catch (const api::ApiException &error) {
        // A load that is no longer current must leave the members alone, as this notifier may be
        // gone.
        if (ref.mounted())
            m_pageLoading = false;
        appLogger().error(QStringLiteral("API error while retrieving chat threads"), LogError(error));
        throw;
    } catch (const std::exception &error) {
        if (ref.mounted())
            m_pageLoading = false;
        appLogger().error(QStringLiteral("Error when retrieving chat threads"), LogError(error),
                          detail::stackOf("ChatThreadPaginationNotifier::load"));
    }
    // Reached only after the general handler above: such failures surface as this one error, while
    // an ApiException passes through with its type.
    throw std::runtime_error("Failed to load chat threads");
}

QVariantList ChatThreadPaginationNotifier::itemsForView() const
{
    QVariantList items;
    if (!state().hasValue())
        return items;
    for (const auto &thread : state().valueOrNull()->items) {
        const auto &room = thread.chatSettings().focusRoom();
        // The time is given in whole milliseconds: 1700000000123456 microseconds become
        // 1700000000123, which a double holds exactly. Threads without a room get empty texts for
        // its id and title.
        items.append(QVariantMap{
            {QStringLiteral("id"), QString::fromStdString(thread.id())},
            {QStringLiteral("title"), QString::fromStdString(thread.title())},
            {QStringLiteral("focusRoomId"), room ? QString::fromStdString(room->id()) : QString()},
            {QStringLiteral("focusRoomTitle"), room ? QString::fromStdString(room->title()) : QString()},
            {QStringLiteral("updatedAt"), static_cast<double>(thread.updatedAt().microsecondsSinceEpoch() / 1000)}});
    }
    return items;
}

bool ChatThreadPaginationNotifier::hasReachedMax() const
{
    return state().hasValue() && state().valueOrNull()->hasReachedMax;
}

bool ChatThreadPaginationNotifier::isLoadingMore() const
{
    return state().hasValue() && state().valueOrNull()->isLoadingMore;
}

// Appends the next page. It does nothing before the first page is there, after the last one, or
// while another page is loading.
QCoro::Task<void> ChatThreadPaginationNotifier::loadMore()
{
    if (!state().hasValue())
        co_return;
    ChatThreadPaginationState current = *state().valueOrNull();
    if (current.hasReachedMax || current.isLoadingMore)
        co_return;
    current.isLoadingMore = true;
    // Published before the request goes out, so a second call returns at the check above and the
    // same page is not fetched twice.
    setData(current);

    const state::AliveToken alive = aliveToken();
    const auto stopLoading = [this] {
        // A page that failed leaves the list as it is now: threads that arrived meanwhile stay.
        if (!state().hasValue())
            return;
        ChatThreadPaginationState now = *state().valueOrNull();
        now.isLoadingMore = false;
        setData(std::move(now));
    };
    try {
        const std::shared_ptr<api::ApiClient> client = ref().read(shell::apiClientProvider);
        const std::optional<std::string> token =
            current.nextPageToken ? std::optional(current.nextPageToken->toStdString()) : std::nullopt;
        const auto response = co_await api::ChatApi::create(*client).listChatThreads(m_scope, token);
        if (!alive)
            co_return;
        // Read again after the await, because threads may have been added, renamed or deleted
        // meanwhile and setting the earlier copy would undo that.
        ChatThreadPaginationState now = state().hasValue() ? *state().valueOrNull() : current;
        if (response.data) {
            for (const auto &thread : response.data->items()) {
                // Threads can shift between pages as new ones arrive. With A, B in the list and B,
                // C on the next page, only C is added, and the B already held keeps its local
                // changes.
                const bool known = std::any_of(now.items.begin(), now.items.end(),
                                               [&thread](const auto &t) { return t.id() == thread.id(); });
                if (!known)
                    now.items.push_back(thread);
            }
        }
        // A response without data also ends the paging here, so loadMore does not ask again.
        applyPage(now, response.data);
        now.isLoadingMore = false;
        setData(std::move(now));
    } catch (const api::ApiException &error) {
        appLogger().error(QStringLiteral("API error while loading more chat threads"), LogError(error));
        if (alive)
            stopLoading();
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Failed to load more chat threads"), LogError(error),
                          detail::stackOf("ChatThreadPaginationNotifier::loadMore"));
        if (alive)
            stopLoading();
    }
}

// Enters a thread that a stream has just created and marks it as streaming. The id is expected to
// be new, since the list is not searched for it.
void ChatThreadPaginationNotifier::addThread(const api::ChatThreadDto &thread)
{
    const QString id = QString::fromStdString(thread.id());
    ref().read(streamingThreadIdsProvider)->add(id);
    if (m_pageLoading)
        m_addedWhileLoading.insert(m_addedWhileLoading.begin(), thread);
    // Without a loaded list the thread is shown on its own; a first page that arrives later is
    // merged with it through m_addedWhileLoading.
    if (!state().hasValue()) {
        ChatThreadPaginationState list;
        list.items = {thread};
        setData(std::move(list));
    } else {
        ChatThreadPaginationState list = *state().valueOrNull();
        list.items.insert(list.items.begin(), thread);
        setData(std::move(list));
    }
    appLogger().debug(QStringLiteral("Added new chat thread to local state: ") + id);
}

void ChatThreadPaginationNotifier::bumpThread(const QString &threadId)
{
    if (state().hasValue()) {
        ChatThreadPaginationState list = *state().valueOrNull();
        const auto found =
            std::find_if(list.items.begin(), list.items.end(), [&threadId](const auto &t) { return hasId(t, threadId); });
        if (found != list.items.end()) {
            *found = touched(*found);
            // The touched thread now has the current time, so sorting normally brings it to the
            // top.
            sortNewestFirst(list.items);
            setData(std::move(list));
            appLogger().debug(QStringLiteral("Bumped updatedAt in pagination state for thread: ") + threadId);
        }
    }
    // Done even if the list does not hold the thread, as the map may know threads from pages not
    // loaded yet.
    ref().read(chatThreadMapProvider)->bump(threadId);
}

// Changes the title in list and map first and then sends it. With updateRemote false it stops
// after the local change, as for titles that a stream reports.
QCoro::Task<api::UiResponseModel> ChatThreadPaginationNotifier::updateTitle(QString threadId, QString title,
                                                                            bool updateRemote)
{
    ChatThreadMapNotifier *map = ref().read(chatThreadMapProvider);
    const std::optional<api::ChatThreadDto> previousEntry = map->find(threadId);
    std::optional<api::ChatThreadDto> previousThread;
    std::optional<Placement> previousPlace;
    if (state().hasValue()) {
        ChatThreadPaginationState list = *state().valueOrNull();
        previousPlace = placementOf(list.items, threadId);
        if (previousPlace) {
            // The reference points into the vector, so the old thread is saved and the new one
            // written before sorting moves the elements.
            auto &item = list.items[previousPlace->index];
            previousThread = item;
            item = touched(item, title);
            sortNewestFirst(list.items);
            setData(std::move(list));
        }
    }
    map->setTitle(threadId, title);
    if (!updateRemote)
        co_return detail::silentSuccess();

    const state::AliveToken alive = aliveToken();
    // Captures the coroutine's locals by reference, which is sound because it is called only from
    // within this coroutine.
    const auto rollBack = [&] {
        // Only this thread goes back (old title, time and place); whatever else changed meanwhile stays.
        if (previousThread && state().hasValue()) {
            ChatThreadPaginationState list = *state().valueOrNull();
            const auto now =
                std::find_if(list.items.begin(), list.items.end(), [&threadId](const auto &t) { return hasId(t, threadId); });
            // A thread deleted while the rename was under way is not brought back.
            if (now != list.items.end()) {
                // Removed before it is inserted again, so the list does not hold it twice and its
                // old neighbours decide the position.
                list.items.erase(now);
                insertAt(list.items, *previousThread, *previousPlace);
                setData(std::move(list));
            }
        }
        // The entry is restored only if the map still has the thread; otherwise a delete made
        // meanwhile would be undone.
        if (previousEntry && ref().read(chatThreadMapProvider)->find(threadId))
            ref().read(chatThreadMapProvider)->put(*previousEntry);
    };
    try {
        const std::shared_ptr<api::ApiClient> client = ref().read(shell::apiClientProvider);
        co_await api::ChatApi::create(*client).updateChatThreadTitle(m_scope, threadId.toStdString(), title.toStdString());
        appLogger().debug(QStringLiteral("Successfully updated chat thread title: ") + threadId);
        co_return detail::success(&shell::AppLocalizations::chatRenamedSuccessfully);
    } catch (const std::exception &) {
        // The rollback uses this notifier's state, so it is skipped once the notifier has ended;
        // the result is returned all the same.
        if (alive)
            rollBack();
        co_return threadChangeFailed(std::current_exception(), QStringLiteral("API error while updating chat thread title"),
                                     QStringLiteral("Failed to update chat thread title: ") + threadId,
                                     "ChatThreadPaginationNotifier::updateTitle");
    }
}

// Removes the thread from list and map before the server is asked, remembering thread, place and
// map entry for the case that the request fails.
QCoro::Task<api::UiResponseModel> ChatThreadPaginationNotifier::deleteThread(QString threadId)
{
    ChatThreadMapNotifier *map = ref().read(chatThreadMapProvider);
    const std::optional<api::ChatThreadDto> previousEntry = map->find(threadId);
    std::optional<api::ChatThreadDto> previousThread;
    std::optional<Placement> previousPlace;
    if (state().hasValue()) {
        ChatThreadPaginationState list = *state().valueOrNull();
        // Taken before the removal, while the neighbours can still be read.
        previousPlace = placementOf(list.items, threadId);
        if (previousPlace) {
            previousThread = list.items[previousPlace->index];
            std::erase_if(list.items, [&threadId](const auto &t) { return hasId(t, threadId); });
            setData(std::move(list));
        }
    }
    map->remove(threadId);

    const state::AliveToken alive = aliveToken();
    const auto rollBack = [&] {
        // The thread comes back at its old place; threads created or renamed meanwhile stay as they are.
        if (previousThread && state().hasValue()) {
            ChatThreadPaginationState list = *state().valueOrNull();
            const bool back = std::any_of(list.items.begin(), list.items.end(),
                                          [&threadId](const auto &t) { return hasId(t, threadId); });
            // The list may have been loaded again during the request and hold the thread already;
            // inserting it then would show it twice.
            if (!back) {
                insertAt(list.items, *previousThread, *previousPlace);
                setData(std::move(list));
            }
        }
        // Put back without looking for the entry first, unlike in a rename, because this operation
        // removed it itself.
        if (previousEntry)
            ref().read(chatThreadMapProvider)->put(*previousEntry);
    };
    try {
        const std::shared_ptr<api::ApiClient> client = ref().read(shell::apiClientProvider);
        co_await api::ChatApi::create(*client).deleteChatThread(m_scope, threadId.toStdString());
        appLogger().debug(QStringLiteral("Successfully deleted chat thread: ") + threadId);
        co_return detail::success(&shell::AppLocalizations::chatDeletedSuccessfully);
    } catch (const std::exception &) {
        if (alive)
            rollBack();
        co_return threadChangeFailed(std::current_exception(), QStringLiteral("API error while deleting chat thread"),
                                     QStringLiteral("Failed to delete chat thread: ") + threadId,
                                     "ChatThreadPaginationNotifier::deleteThread");
    }
}

void ChatThreadPaginationNotifier::requestMore()
{
    // No one awaits the page: loadMore catches and logs its own failures and reports progress
    // through isLoadingMore.
    [[maybe_unused]] auto running = loadMore();
}

QCoro::QmlTask ChatThreadPaginationNotifier::rename(const QString &threadId, const QString &title)
{
    return state::qmlOperation(this, detail::asUiResult(updateTitle(threadId, title)));
}

QCoro::QmlTask ChatThreadPaginationNotifier::remove(const QString &threadId)
{
    return state::qmlOperation(this, detail::asUiResult(deleteThread(threadId)));
}

void ChatThreadMapNotifier::put(const api::ChatThreadDto &thread)
{
    auto map = state();
    map.insert_or_assign(QString::fromStdString(thread.id()), thread);
    setState(std::move(map));
}

void ChatThreadMapNotifier::setTitle(const QString &id, const QString &title)
{
    auto map = state();
    const auto found = map.find(id);
    // An unknown id returns before setState, so it neither creates an entry nor sets an unchanged
    // state; bump and remove do the same.
    if (found == map.end())
        return;
    found->second = touched(found->second, title);
    setState(std::move(map));
}

void ChatThreadMapNotifier::bump(const QString &id)
{
    auto map = state();
    const auto found = map.find(id);
    if (found == map.end())
        return;
    found->second = touched(found->second);
    setState(std::move(map));
}

void ChatThreadMapNotifier::remove(const QString &id)
{
    auto map = state();
    if (map.erase(id) == 0)
        return;
    setState(std::move(map));
}

// Returns a copy, which stays valid when the map changes later; updateTitle and deleteThread rely
// on that for their rollback.
std::optional<api::ChatThreadDto> ChatThreadMapNotifier::find(const QString &id) const
{
    const auto found = state().find(id);
    return found != state().end() ? std::optional(found->second) : std::nullopt;
}

// Looks in the loaded list first, then in the map, and asks the server only if neither knows the
// thread.
QCoro::Task<std::optional<api::ChatThreadDto>> ChatThreadNotifier::load(state::Ref ref)
{
    const QString id = m_threadId;
    // The selector narrows the list to this one thread and gives nullopt while the list has no
    // value. It captures its own copy of the id and so does not depend on this notifier.
    const auto fromList = ref.watch(chatThreadPaginationProvider, [id](ChatThreadPaginationNotifier *const &list) {
        const auto &value = list->state().valueOrNull();
        std::optional<api::ChatThreadDto> found;
        if (value) {
            const auto it = std::find_if(value->items.begin(), value->items.end(), [&id](const auto &t) { return hasId(t, id); });
            if (it != value->items.end())
                found = *it;
        }
        return found;
    });
    if (fromList)
        co_return fromList;
    const auto fromMap =
        ref.watch(chatThreadMapProvider, [id](ChatThreadMapNotifier *const &map) { return map->find(id); });
    if (fromMap)
        co_return fromMap;
    try {
        const std::shared_ptr<api::ApiClient> client = ref.watch(shell::apiClientProvider);
        const auto response = co_await api::ChatApi::create(*client).getChatThread(m_scope, id.toStdString());
        // Storing the thread lets a later load find it in the map without another request. The
        // check comes first because the ref may have ended during the await.
        if (ref.mounted() && response.data)
            ref.read(chatThreadMapProvider)->put(*response.data);
        co_return response.data;
    } catch (const api::ApiException &error) {
        appLogger().error(QStringLiteral("API error while fetching single chat thread: ") + id, LogError(error));
        // Both handlers rethrow, so a failed request shows as an error and is not mistaken for a
        // response without a thread.
        throw;
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Failed to fetch missing chat thread from API: ") + id, LogError(error),
                          detail::stackOf("ChatThreadNotifier::load"));
        throw;
    }
}

const state::NotifierProvider<ChatThreadPaginationNotifier> chatThreadPaginationProvider(
    QStringLiteral("chatThreadPaginationProvider"));
// Kept alive so that threads put here by streams or single requests are still known when no view
// is watching them.
const state::NotifierProvider<ChatThreadMapNotifier> chatThreadMapProvider(
    QStringLiteral("chatThreadMapProvider"), [](state::Ref) { return std::make_unique<ChatThreadMapNotifier>(); },
    state::Lifetime::KeepAlive);
const state::NotifierProviderFamily<ChatThreadNotifier, QString> chatThreadProvider(QStringLiteral("chatThreadProvider"));

}  // namespace dorvo::chat

#include "dorvo/chat/state/moc_chat_threads.cpp"
