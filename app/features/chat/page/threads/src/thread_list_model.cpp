/*
 * Keeps a flat list of thread rows for a view and turns each new thread list into the row changes
 * that lead to it. Every incoming thread is first reduced to the few strings the view shows, and
 * the later comparison uses only those. Ids decide whether a row is the same one, so they stay
 * unique among the rows.
 */
#include "dorvo/chat/threads/thread_list_model.h"

#include <QVariantMap>

#include <algorithm>
#include <unordered_set>

namespace dorvo::chat {

int ThreadListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, which is a row itself, has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ThreadListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Row &row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case IdRole:
        return row.id;
    case TitleRole:
        return row.title;
    case FocusRoomIdRole:
        return row.focusRoomId;
    case ThreadRole:
        return QVariantMap{{QStringLiteral("id"), row.id},
                           {QStringLiteral("title"), row.title},
                           {QStringLiteral("focusRoomId"), row.focusRoomId}};
    default:
        return {};
    }
}

QHash<int, QByteArray> ThreadListModel::roleNames() const
{
    return {{IdRole, "threadId"}, {TitleRole, "title"}, {FocusRoomIdRole, "focusRoomId"}, {ThreadRole, "thread"}};
}

ThreadListModel::Row ThreadListModel::rowOf(const api::ChatThreadDto &thread)
{
    const auto &room = thread.chatSettings().focusRoom();
    return {QString::fromStdString(thread.id()), QString::fromStdString(thread.title()),
            room ? QString::fromStdString(room->id()) : QString()};
}

// Drops the rows that are gone, then walks the wanted order and inserts, moves or changes one row
// at a time. From A, B, C to C, A, D: B is removed, C moves from 1 to 0, A already fits, and D is
// inserted at 2.
void ThreadListModel::update(const std::vector<api::ChatThreadDto> &threads)
{
    std::vector<Row> wanted;
    wanted.reserve(threads.size());
    std::unordered_set<QString> ids;
    for (const auto &thread : threads) {
        Row row = rowOf(thread);
        // The list never holds one id twice; should it, the first one wins.
        if (ids.insert(row.id).second)
            wanted.push_back(std::move(row));
    }

    // Back to front, so an erase does not shift the indexes still to be visited.
    for (int i = static_cast<int>(m_rows.size()) - 1; i >= 0; --i) {
        if (!ids.contains(m_rows[static_cast<std::size_t>(i)].id)) {
            beginRemoveRows({}, i, i);
            m_rows.erase(m_rows.begin() + i);
            endRemoveRows();
        }
    }
    // Rows before i are already final, so the search starts at i and a found row can only move up.
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const Row &target = wanted[i];
        const auto found = std::find_if(m_rows.begin() + static_cast<std::ptrdiff_t>(std::min(i, m_rows.size())),
                                        m_rows.end(), [&target](const Row &r) { return r.id == target.id; });
        const int row = static_cast<int>(i);
        if (found == m_rows.end()) {
            beginInsertRows({}, row, row);
            m_rows.insert(m_rows.begin() + row, target);
            endInsertRows();
            continue;
        }
        const int from = static_cast<int>(found - m_rows.begin());
        if (from != row) {
            // Since from is greater than row, row is the right destination both for Qt, which
            // counts it before the move, and for the insert after the erase.
            beginMoveRows({}, from, from, {}, row);
            Row moved = std::move(m_rows[static_cast<std::size_t>(from)]);
            m_rows.erase(m_rows.begin() + from);
            m_rows.insert(m_rows.begin() + row, std::move(moved));
            endMoveRows();
        }
        // The ids match here, so a difference lies in the title or the focus room.
        if (!(m_rows[i] == target)) {
            m_rows[i] = target;
            emit dataChanged(index(row), index(row));
        }
    }
}

}  // namespace dorvo::chat

#include "dorvo/chat/threads/moc_thread_list_model.cpp"
