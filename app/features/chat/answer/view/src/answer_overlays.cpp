/*
 * Serves the overlays of an answer to a view as a flat list, one row for each code block or image,
 * and updates that list from a given top block on. The renderer hands over freshly measured
 * overlays, replaceFrom compares them with the stored rows, and data reads single fields back out
 * by role. The rows have to stay sorted by topBlock, since replaceFrom finds its starting row by
 * that order.
 */
#include "dorvo/chat/answer/view/answer_overlays.h"

namespace dorvo::chat::answer {

AnswerOverlayModel::AnswerOverlayModel(QObject *parent) : QAbstractListModel(parent) {}

int AnswerOverlayModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant AnswerOverlayModel::data(const QModelIndex &index, int role) const
{
    // rowCount is the upper bound only; a valid index made by this model has no negative row.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AnswerOverlay &item = m_items[static_cast<std::size_t>(index.row())];
    switch (role) {
    case KindRole:
        return item.kind == AnswerOverlay::Kind::Code ? QStringLiteral("code") : QStringLiteral("image");
    case KeyRole:
        return item.key;
    case LanguageRole:
        return item.language;
    case CodeRole:
        return item.code;
    case XRole:
        return item.rect.x();
    case YRole:
        return item.rect.y();
    case WidthRole:
        return item.rect.width();
    case HeightRole:
        return item.rect.height();
    default:
        return {};
    }
}

QHash<int, QByteArray> AnswerOverlayModel::roleNames() const
{
    return {{KindRole, "kind"}, {KeyRole, "key"},     {LanguageRole, "language"}, {CodeRole, "code"},
            {XRole, "boxX"},     {YRole, "boxY"},      {WidthRole, "boxWidth"},    {HeightRole, "boxHeight"}};
}

void AnswerOverlayModel::replaceFrom(int firstBlock, std::vector<AnswerOverlay> items)
{
    // Everything from this row to the end is replaced. With rows of blocks 0, 2, 2 and 5 and
    // firstBlock 2, it is row 1.
    auto begin = std::find_if(m_items.begin(), m_items.end(),
                              [&](const AnswerOverlay &item) { return item.topBlock >= firstBlock; });
    const int first = static_cast<int>(begin - m_items.begin());
    const int oldCount = static_cast<int>(m_items.size()) - first;
    const int newCount = static_cast<int>(items.size());
    // Rows that stay the same element (kind and key) are changed in place, so their views live on.
    int same = 0;
    while (same < oldCount && same < newCount) {
        AnswerOverlay &old = m_items[static_cast<std::size_t>(first + same)];
        const AnswerOverlay &now = items[static_cast<std::size_t>(same)];
        if (old.kind != now.kind || old.key != now.key)
            break;
        const bool moved = old.rect != now.rect || old.code != now.code || old.language != now.language;
        // The whole item is copied even when no role changed, because topBlock may differ and the
        // next search depends on it.
        old = now;
        if (moved)
            emit dataChanged(index(first + same), index(first + same));
        ++same;
    }
    // Removal comes first, so the list ends at first + same and the new rows can simply be
    // appended.
    if (same < oldCount) {
        beginRemoveRows({}, first + same, first + oldCount - 1);
        m_items.erase(m_items.begin() + first + same, m_items.end());
        endRemoveRows();
    }
    if (same < newCount) {
        beginInsertRows({}, first + same, first + newCount - 1);
        m_items.insert(m_items.end(), std::make_move_iterator(items.begin() + same), std::make_move_iterator(items.end()));
        endInsertRows();
    }
}

}  // namespace dorvo::chat::answer

#include "dorvo/chat/answer/view/moc_answer_overlays.cpp"
