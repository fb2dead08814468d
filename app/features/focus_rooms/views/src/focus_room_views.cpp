/*
 * Supplies QML with the rooms used last and with the rows of a chat's tool menu. The rooms are
 * derived from the shared room list, so reloading goes through that list. The menu stores no rows:
 * its getters read the container's current tools and selection, and rowsChanged tells the view to
 * ask again. ToolSelectionController subscribes to nothing until setContainer() or
 * componentComplete() has run; after that a changed thread or room id subscribes anew.
 */
#include "dorvo/focus_rooms/views/focus_room_views.h"

#include <dorvo/chat/sources/selected_tools.h>
#include <dorvo/focus_rooms/focus_rooms.h>
#include <dorvo/focus_rooms/http_tools.h>
#include <dorvo/focus_rooms/recent_focus_rooms.h>

#include <QQmlEngine>

#include <algorithm>

namespace dorvo::focus_rooms {

namespace {

bool hasId(const std::vector<HttpToolModel> &tools, const std::string &id)
{
    return std::any_of(tools.begin(), tools.end(), [&id](const HttpToolModel &tool) { return tool.id() == id; });
}

// Turns an empty QML string into none, so that clearing an id gives the same key as having no id,
// and setting it to empty again counts as no change.
std::optional<QString> idOrNone(const QString &id)
{
    return id.isEmpty() ? std::nullopt : std::optional(id);
}

}  // namespace

QVariantList RecentFocusRoomsNotifier::rooms() const
{
    QVariantList list;
    if (const auto &value = state().valueOrNull()) {
        for (const auto &room : *value)
            list.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(room.id())},
                                    {QStringLiteral("title"), QString::fromStdString(room.title())}});
    }
    return list;
}

void RecentFocusRoomsNotifier::reloadRooms()
{
    // Invalidates the source list, not this notifier: load() watches that list and so runs again,
    // while invalidating only this one would pick from the same rooms as before.
    ref().invalidate(focusRoomsProvider);
}

QCoro::Task<std::vector<api::FocusRoomDto>> RecentFocusRoomsNotifier::load(state::Ref ref)
{
    // Copied before the wait, so that the code after co_await uses only locals and no member of
    // the notifier.
    const int count = m_count;
    FocusRoomsNotifier *all = ref.watch(focusRoomsProvider);
    std::vector<api::FocusRoomDto> rooms = co_await all->future();
    co_return mostRecentlyUsed(std::move(rooms), count);
}

const state::NotifierProviderFamily<RecentFocusRoomsNotifier, int> recentFocusRoomsProvider(
    QStringLiteral("recentFocusRoomsProvider"));

std::vector<ToolMenuRow> toolMenuRows(const std::vector<HttpToolModel> &selected,
                                      const std::vector<HttpToolModel> &available, const QString &searchText)
{
    // With B and X selected and A and B available, the rows are X (missing, selected), A (not
    // selected) and B (selected).
    std::vector<ToolMenuRow> candidates;
    for (const auto &tool : selected) {
        if (!hasId(available, tool.id()))
            candidates.push_back({tool, true, true});
    }
    for (const auto &tool : available)
        candidates.push_back({tool, false, hasId(selected, tool.id())});
    if (searchText.isEmpty())
        return candidates;
    const QString needle = searchText.toLower();
    std::vector<ToolMenuRow> matching;
    for (auto &row : candidates) {
        if (QString::fromStdString(row.tool.name()).toLower().contains(needle))
            matching.push_back(std::move(row));
    }
    return matching;
}

std::vector<HttpToolModel> toggledSelection(const std::vector<HttpToolModel> &selected, const HttpToolModel &tool)
{
    std::vector<HttpToolModel> next;
    for (const auto &other : selected) {
        if (other.id() != tool.id())
            next.push_back(other);
    }
    // Tests the old selection, not next, from which the tool has just been removed; testing next
    // would append it again and it could never be cleared. Toggling A in A, B gives B; toggling C
    // gives A, B, C.
    if (!hasId(selected, tool.id()))
        next.push_back(tool);
    return next;
}

ToolSelectionController::ToolSelectionController(QObject *parent) : QObject(parent) {}

ToolSelectionController::~ToolSelectionController() = default;

void ToolSelectionController::setThreadId(const QString &threadId)
{
    if (m_key.threadId == idOrNone(threadId))
        return;
    m_key.threadId = idOrNone(threadId);
    emit keyChanged();
    reacquire();
}

void ToolSelectionController::setFocusRoomId(const QString &focusRoomId)
{
    if (m_key.focusRoomId == idOrNone(focusRoomId))
        return;
    m_key.focusRoomId = idOrNone(focusRoomId);
    emit keyChanged();
    reacquire();
}

void ToolSelectionController::setSearchText(const QString &searchText)
{
    if (m_searchText == searchText)
        return;
    m_searchText = searchText;
    emit searchTextChanged();
    emit rowsChanged();
}

void ToolSelectionController::setContainer(state::Container *container)
{
    m_container = container;
    m_complete = true;
    reacquire();
}

void ToolSelectionController::componentComplete()
{
    m_complete = true;
    reacquire();
}

void ToolSelectionController::reacquire()
{
    // QML sets the properties one by one before componentComplete(), so without this check the
    // controller would subscribe for a key that is only partly filled in.
    if (!m_complete)
        return;
    if (!m_container)
        m_container = state::Container::forEngine(qmlEngine(this));
    if (!m_container)
        return;
    const auto changed = [this](const auto &) { emit rowsChanged(); };
    m_toolsHold = m_container->listen(httpToolsProvider, std::function<void(HttpToolsNotifier *const &)>(changed));
    // Only held, without a callback: the rows don't read the settings, but toggle() writes the
    // selection through this same provider and key.
    m_settingsHold = m_container->hold(chat::chatSettingsProvider(m_key));
    m_selectionHold = m_container->listen(
        chat::selectedToolsProvider(m_key), std::function<void(const std::vector<HttpToolModel> &)>(changed));
    // The key or the container may have just changed, so the rows are announced here without
    // waiting for a provider to report something.
    emit rowsChanged();
}

std::vector<HttpToolModel> ToolSelectionController::selectedTools() const
{
    if (!m_container)
        return {};
    try {
        return m_container->read(chat::selectedToolsProvider(m_key));
    } catch (const std::exception &) {
        // A selection the client cannot read shows as nothing selected.
        return {};
    }
}

std::vector<ToolMenuRow> ToolSelectionController::currentRows() const
{
    if (!m_container)
        return {};
    // No rows until the tool list has a value, even if tools are selected; against an empty list
    // each selected tool would appear as missing.
    const auto &tools = m_container->read(httpToolsProvider)->state().valueOrNull();
    if (!tools)
        return {};
    return toolMenuRows(selectedTools(), *tools, m_searchText);
}

QVariantList ToolSelectionController::rows() const
{
    QVariantList list;
    for (const auto &row : currentRows())
        list.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(row.tool.id())},
                                {QStringLiteral("name"), QString::fromStdString(row.tool.name())},
                                {QStringLiteral("selected"), row.selected},
                                {QStringLiteral("missing"), row.missing}});
    return list;
}

bool ToolSelectionController::loading() const
{
    // Without a container nothing can have been read yet, which counts as loading and not as an
    // empty list.
    if (!m_container)
        return true;
    const auto &value = m_container->read(httpToolsProvider)->state();
    return value.isLoading() && !value.hasValue();
}

bool ToolSelectionController::hasError() const
{
    return m_container && m_container->read(httpToolsProvider)->hasError();
}

QString ToolSelectionController::errorMessage() const
{
    return m_container ? m_container->read(httpToolsProvider)->errorMessage() : QString();
}

void ToolSelectionController::toggle(const QString &toolId)
{
    if (!m_container)
        return;
    // Searches the filtered rows, so an id hidden by the current search text, or one that is
    // unknown, changes nothing. currentRows() returns its own copy, which stays valid while the
    // selection changes below.
    for (const auto &row : currentRows()) {
        if (QString::fromStdString(row.tool.id()) != toolId)
            continue;
        // Clearing a missing tool also removes its row, since only the selection still listed it.
        chat::setSelectedTools(*m_container->read(chat::chatSettingsProvider(m_key)),
                               toggledSelection(selectedTools(), row.tool));
        return;
    }
}

void ToolSelectionController::retry()
{
    if (m_container)
        m_container->invalidate(httpToolsProvider);
}

}  // namespace dorvo::focus_rooms

#include "dorvo/focus_rooms/views/moc_focus_room_views.cpp"
