/*
 * Feeds the knowledge picker from two asynchronous sources: the root spaces, and the children of
 * one parent, fetched page by page. The root list joins the personal space's id with the shared
 * list of spaces and reloads when either changes. Each children list is keyed by parent and scope:
 * its first load replaces the whole model, and later pages are appended through setData using the
 * token kept from the page before. The QML-facing getters hold no data of their own; they convert
 * the current state on each call and give empty or "nothing more" answers while there is none.
 */
#include "dorvo/knowledge/picker/explorer_state.h"

#include <dorvo/api/client/endpoints/resources.h>
#include <dorvo/api/model/enums.h>
#include <dorvo/knowledge/lookups/resource_lookups.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/knowledge/private_space.h>

#include <cmath>
#include <stdexcept>

namespace dorvo::knowledge {

using shell::appLogger;

namespace {

// The first request and the follow-up ones both use this size, so a page token is always sent with
// the page size it was issued for.
constexpr std::int64_t kPageSize = 10;

// An absent body yields the default model: no items and hasReachedMax true, so paging stops there.
// Members that are neither a file nor a folder are skipped, so a page can hold fewer items than
// the server sent.
ExplorerPageModel pageOf(const std::optional<api::PagedResourceDto> &page)
{
    ExplorerPageModel model;
    if (!page)
        return model;
    for (const auto &item : page->items()) {
        if (item.is<api::ResourceFileDto>())
            model.items.emplace_back(item.get<api::ResourceFileDto>());
        else if (item.is<api::ResourceFolderDto>())
            model.items.emplace_back(item.get<api::ResourceFolderDto>());
    }
    model.nextPageToken = page->nextPageToken();
    // More pages need both the flag and a token. With the flag alone, loadMore would send the same
    // request as load and append the first page a second time.
    model.hasReachedMax = !(page->hasNextPage() && page->nextPageToken());
    return model;
}

QString spaceKey(const api::SpaceDto &space)
{
    return QString::fromStdString(space.id());
}

// Only these two levels count as below edit; any other value, including one added to the enum
// later, is treated as edit or higher.
bool belowEdit(api::AccessPermission permission)
{
    return permission == api::AccessPermission::NONE || permission == api::AccessPermission::VIEW;
}

}  // namespace

QString toString(KbExplorerScope scope)
{
    switch (scope) {
    case KbExplorerScope::all: return QStringLiteral("KbExplorerScope.all");
    case KbExplorerScope::onlyContainers: return QStringLiteral("KbExplorerScope.onlyContainers");
    case KbExplorerScope::onlyFiles: return QStringLiteral("KbExplorerScope.onlyFiles");
    }
    // Reached only by a value outside the enumerators; the result is then a null string.
    return {};
}

KbExplorerScope explorerScopeFromName(const QString &name)
{
    if (name == QLatin1String("onlyContainers"))
        return KbExplorerScope::onlyContainers;
    if (name == QLatin1String("onlyFiles"))
        return KbExplorerScope::onlyFiles;
    return KbExplorerScope::all;
}

std::optional<std::vector<std::string>> typeInOf(KbExplorerScope scope)
{
    switch (scope) {
    case KbExplorerScope::onlyContainers: return std::vector<std::string>{"FOLDER"};
    case KbExplorerScope::onlyFiles: return std::vector<std::string>{"FILE"};
    case KbExplorerScope::all: break;
    }
    return std::nullopt;
}

// For a width of 200, 40 % is 80, and 80 / 14 rounds down to k = 5 full steps; depth 7 then gives
// 14 * 5 + 6 * 2 = 82. An infinite or NaN width uses 150 in place of the 40 %, so k = 10.
double treeRowIndent(int depth, double width)
{
    const double w = std::isfinite(width) ? 0.4 * width : 150;
    const int k = static_cast<int>(std::floor(w / 14));
    return depth <= k ? 14.0 * depth : 14.0 * k + 6.0 * (depth - k);
}

bool notFullyIndexed(const ResourceDto &resource)
{
    const auto *file = std::get_if<api::ResourceFileDto>(&resource);
    if (!file)
        return false;
    const auto status = file->indexingStatus();
    // Failures are matched by the prefix of the status name, so every status named ERROR_...
    // counts without being listed here.
    return status == api::FileResourceIndexingStatus::ENQUEUED || status == api::FileResourceIndexingStatus::PROCESSING ||
           api::name(status).starts_with("ERROR_");
}

QVariantList ResourceExplorerPageNotifier::items() const
{
    QVariantList list;
    const auto &page = state().valueOrNull();
    if (!page)
        return list;
    for (const auto &item : page->items) {
        const bool folder = std::holds_alternative<api::ResourceFolderDto>(item);
        list.append(QVariantMap{
            {QStringLiteral("id"), std::visit([](const auto &r) { return QString::fromStdString(r.id()); }, item)},
            {QStringLiteral("name"), std::visit([](const auto &r) { return QString::fromStdString(r.name()); }, item)},
            {QStringLiteral("isFolder"), folder},
            {QStringLiteral("notFullyIndexed"), notFullyIndexed(item)}});
    }
    return list;
}

bool ResourceExplorerPageNotifier::hasReachedMax() const
{
    // Without a page this answers true, so a view offers no further page before the first one has
    // arrived.
    const auto &page = state().valueOrNull();
    return !page || page->hasReachedMax;
}

bool ResourceExplorerPageNotifier::isLoadingMore() const
{
    const auto &page = state().valueOrNull();
    return page && page->isLoadingMore;
}

QCoro::Task<ExplorerPageModel> ResourceExplorerPageNotifier::load(state::Ref ref)
{
    const ExplorerPageKey key = m_key;
    try {
        // Watching, not reading, the client ties this list to it: a new client runs load again and
        // starts over from the first page.
        const std::shared_ptr<api::ApiClient> client = ref.watch(shell::apiClientProvider);
        const auto response = co_await api::createResourcesApi(*client).listResources(
            m_scope, key.parentId.toStdString(), "name", kPageSize, std::nullopt, typeInOf(key.scope));
        co_return pageOf(response.data);
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Failed to fetch explorer page for ") + key.parentId, shell::LogError(error),
                          shell::StackTrace{QStringLiteral("dorvo::knowledge::ResourceExplorerPageNotifier::load")});
        throw;
    }
}

QCoro::Task<void> ResourceExplorerPageNotifier::loadMore()
{
    const auto &current = state().valueOrNull();
    if (!current || state().isLoading() || current->hasReachedMax || current->isLoadingMore)
        co_return;
    // A copy is needed because `current` refers into the state that setData replaces below. Its
    // isLoadingMore is false, as the guard above has just checked, so it also serves as the state
    // to return to on failure.
    const ExplorerPageModel before = *current;
    const ExplorerPageKey key = m_key;
    const state::AliveToken alive = aliveToken();
    ExplorerPageModel loading = before;
    loading.isLoadingMore = true;
    // Published before the request is awaited, so a second call made meanwhile stops at the guard
    // and cannot append the same page twice.
    setData(loading);
    try {
        const std::shared_ptr<api::ApiClient> client = ref().read(shell::apiClientProvider);
        const auto response = co_await api::createResourcesApi(*client).listResources(
            m_scope, key.parentId.toStdString(), "name", kPageSize, std::nullopt, typeInOf(key.scope),
            before.nextPageToken);
        // The notifier may be gone by the time the answer arrives, so the token is checked before
        // its state is touched, here and in the handler.
        if (!alive)
            co_return;
        const ExplorerPageModel next = pageOf(response.data);
        ExplorerPageModel joined = before;
        joined.items.insert(joined.items.end(), next.items.begin(), next.items.end());
        joined.nextPageToken = next.nextPageToken;
        joined.hasReachedMax = next.hasReachedMax;
        joined.isLoadingMore = false;
        setData(std::move(joined));
    } catch (const std::exception &) {
        // A later page fails quietly: its "Show more" row comes back for another try.
        if (alive)
            setData(before);
    }
}

void ResourceExplorerPageNotifier::requestMore()
{
    // The task can be dropped because a QCoro coroutine starts at once and keeps running without
    // its Task object. Request failures are handled inside loadMore.
    [[maybe_unused]] auto running = loadMore();
}

const state::NotifierProviderFamily<ResourceExplorerPageNotifier, ExplorerPageKey> resourceExplorerPageProvider(
    QStringLiteral("resourceExplorerPageProvider"));

QVariantList FullKnowledgeBaseNotifier::roots() const
{
    QVariantList list;
    // Two levels can be empty: no state value yet, or a loaded value that is itself none.
    const auto &value = state().valueOrNull();
    if (!value || !*value)
        return list;
    list.append(QVariantMap{{QStringLiteral("id"), (*value)->privateSpaceId},
                            {QStringLiteral("name"), QString()},
                            {QStringLiteral("isPrivate"), true},
                            {QStringLiteral("belowEdit"), false}});
    for (const auto &space : (*value)->spaces) {
        // A server that lists the personal space among the others would show it twice.
        if (spaceKey(space) == (*value)->privateSpaceId)
            continue;
        list.append(QVariantMap{{QStringLiteral("id"), spaceKey(space)},
                                {QStringLiteral("name"), QString::fromStdString(space.name())},
                                {QStringLiteral("isPrivate"), space.scope() == api::SpaceScope::PRIVATE},
                                {QStringLiteral("belowEdit"), belowEdit(space.myPermission())}});
    }
    return list;
}

void FullKnowledgeBaseNotifier::refreshSpaces()
{
    // Invalidates the shared list instead of this notifier; load watches that list, so the roots
    // follow.
    ref().invalidate(spacesProvider);
}

QCoro::Task<std::optional<FullKnowledgeBase>> FullKnowledgeBaseNotifier::load(state::Ref ref)
{
    try {
        const QString personal = ref.watch(privateSpaceIdProvider);
        SpacesNotifier *spaces = ref.watch(spacesProvider);
        std::vector<api::SpaceDto> teamspaces = co_await spaces->future();
        co_return FullKnowledgeBase{personal, std::move(teamspaces)};
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Errors when retrieving Full Knowledge Base"), shell::LogError(error),
                          shell::StackTrace{QStringLiteral("dorvo::knowledge::FullKnowledgeBaseNotifier::load")});
        // The new exception keeps only the message, so callers cannot tell API error kinds apart
        // here, unlike with the children's load, which rethrows the original.
        throw std::runtime_error(std::string("Full knowledge base could not be loaded: ") + error.what());
    }
}

const state::NotifierProvider<FullKnowledgeBaseNotifier> fullKnowledgeBaseProvider(
    QStringLiteral("fullKnowledgeBaseProvider"));

QString ResourceExplorerPageHandle::scopeName() const
{
    // Takes what follows the dot, "KbExplorerScope.onlyFiles" giving "onlyFiles", which is the
    // form explorerScopeFromName reads back. Changing toString's format would break this round
    // trip.
    return toString(key().scope).section(QLatin1Char('.'), 1);
}

}  // namespace dorvo::knowledge

#include "dorvo/knowledge/picker/moc_explorer_state.cpp"
