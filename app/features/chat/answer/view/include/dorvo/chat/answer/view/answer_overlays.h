#pragma once

#include <QAbstractListModel>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace dorvo::chat::answer {

/// One item laid over the answer's text: a code block's box (label and copy button) or an
/// image (its picture, progress and failure boxes, hover buttons), with its place in the text.
struct AnswerOverlay {
    enum class Kind { Code, Image };
    Kind kind = Kind::Code;
    /// The code block's key, or the image's URL.
    QString key;
    /// Code: the language as written. Image: empty.
    QString language;
    /// Code: the code.
    QString code;
    /// In the document's coordinates.
    QRectF rect;
    /// The top-level block of the answer that holds it.
    int topBlock = 0;
};

/// The overlays of one answer in document order. Rows keep their identity while the answer
/// streams (a code block's "Copied!" survives), and only the rows of re-written blocks change.
class AnswerOverlayModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by AnswerRenderer")

public:
    enum Role { KindRole = Qt::UserRole + 1, KeyRole, LanguageRole, CodeRole, XRole, YRole, WidthRole, HeightRole };

    explicit AnswerOverlayModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Replaces the rows of top-level blocks from `firstBlock` on by `items` (all in those blocks).
    void replaceFrom(int firstBlock, std::vector<AnswerOverlay> items);
    /// The rows, for tests and measurements.
    const std::vector<AnswerOverlay> &items() const { return m_items; }

private:
    std::vector<AnswerOverlay> m_items;
};

}  // namespace dorvo::chat::answer
