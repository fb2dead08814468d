#pragma once

#include <dorvo/api/model/chat.h>

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace dorvo::chat {

/// The rows of the thread list. A new state of the list becomes row insertions, removals, moves
/// and changes, so a row that stays keeps its view (its hover, its open menu, the wait for its
/// title) and only what changed is drawn again.
class ThreadListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, FocusRoomIdRole, ThreadRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Makes the rows those of `threads`, in that order.
    void update(const std::vector<api::ChatThreadDto> &threads);

private:
    struct Row {
        QString id;
        QString title;
        QString focusRoomId;
        bool operator==(const Row &) const = default;
    };
    static Row rowOf(const api::ChatThreadDto &thread);

    std::vector<Row> m_rows;
};

}  // namespace dorvo::chat
