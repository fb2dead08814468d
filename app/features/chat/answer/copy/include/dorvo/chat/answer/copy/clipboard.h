#pragma once

#include <QImage>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace dorvo::chat::answer {

/// One clipboard entry holding the same content in several forms, in the order they are offered;
/// the pasting program picks the richest it understands.
class ClipboardItem {
public:
    /// One form of the content.
    struct Form {
        enum class Kind { plainText, html, image };
        Kind kind;
        QString text;  ///< plain text or HTML
        QImage image;  ///< offered as PNG (and the other formats Qt offers for pictures)
    };

    /// Adds the plain-text form.
    ClipboardItem &addText(QString text);
    /// Adds the HTML form.
    ClipboardItem &addHtml(QString html);
    /// Adds the picture form.
    ClipboardItem &addImage(QImage image);

    /// The forms in the order they were added.
    const std::vector<Form> &forms() const { return m_forms; }
    /// The plain-text form, if there is one.
    std::optional<QString> plainText() const;
    /// The HTML form, if there is one.
    std::optional<QString> html() const;
    /// The picture form, if there is one.
    std::optional<QImage> image() const;

private:
    const Form *find(Form::Kind kind) const;
    std::vector<Form> m_forms;
};

/// A write the clipboard did not take.
class ClipboardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The clipboard as the copy service writes it. Both writes throw ClipboardError when the
/// clipboard does not hold what was written afterwards.
class ClipboardAccess {
public:
    virtual ~ClipboardAccess() = default;
    /// Replaces the clipboard's content by one item with all of `item`'s forms.
    virtual void writeItem(const ClipboardItem &item) = 0;
    /// Replaces the clipboard's content by plain text only (the simple way, used when an item
    /// with several forms failed).
    virtual void writeText(const QString &text) = 0;
};

/// The system clipboard (QGuiApplication::clipboard()); use it on the UI thread.
class SystemClipboard : public ClipboardAccess {
public:
    void writeItem(const ClipboardItem &item) override;
    void writeText(const QString &text) override;
};

}  // namespace dorvo::chat::answer
