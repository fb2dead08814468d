/*
 * Builds the container and local thread server that QML scenes run against, and lets the scene
 * script the server's answers and read back what it received. start() has to run before the other
 * calls; componentComplete() does that once, and a scene may call it again. Calls then go to the
 * newest server through m_server and to the newest container through container(). Each start()
 * brings an empty server, so pages, statuses and records from before it no longer count. The
 * message helpers skip the server and write straight into the container's conversation state.
 */
#include "threads_bench.h"

#include <dorvo/api/serialization/chat_codecs.h>
#include <dorvo/api/serialization/registry.h>
#include <dorvo/chat/state/chat_notifier.h>
#include <dorvo/chat/state/thread_history.h>
#include <dorvo/knowledge/private_space.h>
#include <dorvo/router/router_provider.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/shell/preferences_cache.h>
#include <dorvo/shell/app_state.h>
#include <dorvo/shell/routing/app_router.h>
#include <dorvo/shell/session/auth_notifier.h>
#include <dorvo/shell/texts.h>
#include <dorvo/test/run_task.h>

#include <QCoreApplication>
#include <QQmlEngine>

namespace dorvo::chat::testing {

namespace {

// Delivers posted events without entering the event loop, so timers and sockets are not served.
// Work that waits for a server answer can still be pending afterwards; the five rounds are a fixed
// bound, not a wait for idle.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendPostedEvents();
}

// Conversation providers are keyed by an optional id: "" becomes no key, the new chat, and "t1"
// becomes the key "t1".
std::optional<QString> keyOf(const QString &threadId)
{
    return threadId.isEmpty() ? std::nullopt : std::optional(threadId);
}

api::ChatMessageDto userMessage()
{
    const nlohmann::ordered_json message = {{"role", "USER"},
                                            {"content", "hi"},
                                            {"createdAt", "2024-03-07T10:00:00.000Z"},
                                            {"metadata", {{"sources", nlohmann::json::array()}}}};
    return api::apiJsonSerializers().deserialize<api::ChatMessageDto>(message);
}

}  // namespace

ThreadsBench::ThreadsBench(QObject *parent) : QObject(parent) {}

// The router is disconnected first so that no signal is passed on during teardown, and the holds
// are released while their containers still exist. The engine keeps a plain pointer to the
// container, so it is reset before the members go.
ThreadsBench::~ThreadsBench()
{
    disconnect(m_routerConnection);
    m_holds.clear();
    if (QQmlEngine *engine = qmlEngine(this))
        state::Container::setForEngine(*engine, nullptr);
}

void ThreadsBench::componentComplete()
{
    start();
}

void ThreadsBench::start(double windowWidth, const QString &language)
{
    // The old router, its container and the holds on it are still alive here, so they are let go
    // before anything new is made. Otherwise the old router would keep triggering locationChanged.
    disconnect(m_routerConnection);
    m_holds.clear();
    m_router.reset();
    if (m_server)
        m_oldServers.push_back(std::move(m_server));
    m_server = std::make_unique<ThreadServer>();
    // An unknown token is answered with 404, so the first page exists from the start: a list that
    // loads before the scene calls setPage() gets an empty page.
    m_server->setPage("", {});
    // The client override captures this plain pointer. It stays valid across later starts because
    // the server is then moved into m_oldServers, which does not change its address.
    ThreadServer *server = m_server.get();
    // Preferences in memory, in the language asked for.
    auto store = std::make_shared<shell::MemoryPreferencesStore>(
        shell::PreferenceMap{{QStringLiteral("language"), language}});
    const auto preferences = test::runTask(shell::PreferencesCache::load(store));
    // Results pick their message's language from the process-wide preferences, which are
    // installed once: the first start's language stays the results' language.
    if (!shell::hasPreferencesCache())
        shell::setPreferencesCache(preferences);
    auto container = std::make_unique<state::Container>(std::vector<state::Override>{
        shell::preferencesCacheProvider.overrideWithValue(preferences),
        router::routerProvider.overrideWith(&shell::buildAppRouter),
        shell::isLoggedInProvider.overrideWithValue(true),
        shell::hasConnectivityProvider.overrideWithValue(true),
        knowledge::privateSpaceIdProvider.overrideWithValue(QStringLiteral("personal-space")),
        shell::apiClientProvider.overrideWith([server](state::Ref) { return server->client(); }),
        chatTokenCheckProvider.overrideWithValue([]() -> QCoro::Task<bool> { co_return true; }),
    });
    m_holds.push_back(container->hold(shell::currentTextsProvider));
    // The width is in place before the router is read and before the first go(), so the first
    // route is already resolved for this window.
    container->read(shell::routerWindowProvider)->setWidth(windowWidth);
    m_router = container->read(router::routerProvider);
    m_routerConnection = connect(m_router.get(), &router::Router::locationChanged, this, &ThreadsBench::locationChanged);
    if (QQmlEngine *engine = qmlEngine(this))
        state::Container::setForEngine(*engine, container.get());
    m_containers.push_back(std::move(container));
    // Bindings may still read the old texts until started() makes them evaluate again, so deletion
    // waits for the event loop.
    if (m_texts)
        m_texts->deleteLater();
    m_texts = new shell::AppTexts(shell::lookupAppLocalizations(language), this);
    m_router->go(QStringLiteral("/chat"));
    settle();
    emit started();
    // The location property now reads another router, so its bindings are told explicitly,
    // whatever that router emitted during go().
    emit locationChanged();
}

QString ThreadsBench::location() const
{
    return m_router ? m_router->location() : QString();
}

// Replaces the whole page for `token`. With status 200 and failures 2, the first two requests get
// 500 and the third gets the threads; the delay applies to the failed answers too.
void ThreadsBench::setPage(const QString &token, const QVariantList &threads, const QString &nextToken, int status,
                           int failures, int delayMs)
{
    ThreadServer::Page page;
    // Gives earlier entries later update times: 10:59, 10:58 and so on. From the 60th entry on,
    // all share 10:00.
    int minute = 59;
    for (const QVariant &entry : threads) {
        const QVariantMap thread = entry.toMap();
        page.items.push_back(listedThreadJson(thread.value(QStringLiteral("id")).toString().toStdString(),
                                        thread.value(QStringLiteral("title")).toString().toStdString(),
                                        std::max(0, minute--),
                                        thread.value(QStringLiteral("focusRoomId")).toString().toStdString()));
    }
    if (!nextToken.isEmpty())
        page.nextPageToken = nextToken.toStdString();
    page.status = status;
    page.failuresLeft = failures;
    page.delay = std::chrono::milliseconds(delayMs);
    m_server->setPage(token.toStdString(), std::move(page));
}

void ThreadsBench::setNamedPage(const QString &token, const QString &prefix, int count, const QString &nextToken)
{
    ThreadServer::Page page;
    page.items = threadsNamed(prefix.toStdString(), count);
    if (!nextToken.isEmpty())
        page.nextPageToken = nextToken.toStdString();
    m_server->setPage(token.toStdString(), std::move(page));
}

void ThreadsBench::setRenameStatus(int status)
{
    m_server->setRenameStatus(status);
}

void ThreadsBench::setDeleteStatus(int status)
{
    m_server->setDeleteStatus(status);
}

void ThreadsBench::setLookupDelay(int ms)
{
    m_server->setLookupDelay(std::chrono::milliseconds(ms));
}

QVariantList ThreadsBench::renames() const
{
    QVariantList list;
    for (const auto &[id, body] : m_server->renames())
        list.append(QVariant(QStringList{QString::fromStdString(id), QString::fromStdString(body)}));
    return list;
}

QStringList ThreadsBench::deletes() const
{
    QStringList list;
    for (const auto &id : m_server->deletes())
        list.append(QString::fromStdString(id));
    return list;
}

// A token is recorded before its page is looked up, so failed and unknown requests are listed too.
QStringList ThreadsBench::pageRequests() const
{
    QStringList list;
    for (const auto &token : m_server->pageRequests())
        list.append(QString::fromStdString(token));
    return list;
}

void ThreadsBench::go(const QString &location)
{
    m_router->go(location);
    settle();
}

// The message id comes from the current size: m0 in an empty history, then m1. The hold keeps the
// history alive until the next start().
void ThreadsBench::addMessage(const QString &threadId)
{
    const auto key = keyOf(threadId);
    m_holds.push_back(container()->hold(threadHistoryProvider(key)));
    auto *history = container()->read(threadHistoryProvider(key));
    test::runTask(history->put(QStringLiteral("m") + QString::number(history->keys().size()), userMessage()));
}

// Ends the answer with an error directly on the notifier, so no stream is needed. The notifier is
// held first so that the failed state outlasts this call.
void ThreadsBench::failConversation(const QString &threadId)
{
    const auto key = keyOf(threadId);
    m_holds.push_back(container()->hold(chatNotifierProvider(key)));
    addMessage(threadId);
    test::runTask(container()->read(chatNotifierProvider(key))->finishStream(std::nullopt, true, QStringLiteral("boom")));
    if (!container()->read(chatNotifierProvider(key))->hasError())
        qWarning("ThreadsBench: the conversation did not fail");
}

int ThreadsBench::historySize(const QString &threadId)
{
    const auto key = keyOf(threadId);
    m_holds.push_back(container()->hold(threadHistoryProvider(key)));
    return static_cast<int>(container()->read(threadHistoryProvider(key))->keys().size());
}

}  // namespace dorvo::chat::testing

#include "moc_threads_bench.cpp"
