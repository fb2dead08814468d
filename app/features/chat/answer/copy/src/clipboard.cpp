/*
 * Holds clipboard content as a list of forms and writes it to the system clipboard through Qt. A
 * caller chains the add calls on a ClipboardItem, and SystemClipboard::writeItem turns the forms
 * into one QMimeData and hands it over. Both writes then read the clipboard back and throw
 * ClipboardError when the content is not there, so a normal return means the write was confirmed.
 */
#include "dorvo/chat/answer/copy/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace dorvo::chat::answer {

namespace {

QClipboard &systemClipboard()
{
    // The cast yields null without an application object or with one that has no GUI, so the
    // caller gets a ClipboardError instead of a clipboard call made without a GUI application.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    QClipboard *clipboard = app ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard)
        throw ClipboardError("There is no clipboard.");
    return *clipboard;
}

// Qt reports nothing when the platform refuses a write; reading back what was just offered
// (this process still owns it, so no other program is asked) tells whether it arrived.
void expectText(QClipboard &clipboard, const QString &text)
{
    // The whole text must match, since leftover text from an earlier copy would also pass a mere
    // hasText() check.
    const QMimeData *held = clipboard.mimeData();
    if (!held || !held->hasText() || held->text() != text)
        throw ClipboardError("The clipboard did not take the text.");
}

}  // namespace

ClipboardItem &ClipboardItem::addText(QString text)
{
    m_forms.push_back(Form{Form::Kind::plainText, std::move(text), {}});
    return *this;
}

ClipboardItem &ClipboardItem::addHtml(QString html)
{
    m_forms.push_back(Form{Form::Kind::html, std::move(html), {}});
    return *this;
}

ClipboardItem &ClipboardItem::addImage(QImage image)
{
    m_forms.push_back(Form{Form::Kind::image, {}, std::move(image)});
    return *this;
}

const ClipboardItem::Form *ClipboardItem::find(Form::Kind kind) const
{
    // The first form of the kind wins; the pointer leads into m_forms, so a later add call can
    // invalidate it.
    for (const Form &form : m_forms) {
        if (form.kind == kind)
            return &form;
    }
    return nullptr;
}

std::optional<QString> ClipboardItem::plainText() const
{
    const Form *form = find(Form::Kind::plainText);
    return form ? std::optional<QString>(form->text) : std::nullopt;
}

std::optional<QString> ClipboardItem::html() const
{
    const Form *form = find(Form::Kind::html);
    return form ? std::optional<QString>(form->text) : std::nullopt;
}

std::optional<QImage> ClipboardItem::image() const
{
    const Form *form = find(Form::Kind::image);
    return form ? std::optional<QImage>(form->image) : std::nullopt;
}

void SystemClipboard::writeItem(const ClipboardItem &item)
{
    QClipboard &clipboard = systemClipboard();
    auto *data = new QMimeData;
    for (const ClipboardItem::Form &form : item.forms()) {
        switch (form.kind) {
        case ClipboardItem::Form::Kind::plainText:
            data->setText(form.text);
            break;
        case ClipboardItem::Form::Kind::html:
            data->setHtml(form.text);
            break;
        case ClipboardItem::Form::Kind::image:
            data->setImageData(form.image);
            break;
        }
    }
    clipboard.setMimeData(data);  // the clipboard owns it now
    const QMimeData *held = clipboard.mimeData();
    if (!held)
        throw ClipboardError("The clipboard did not take the item.");
    if (const auto text = item.plainText())
        expectText(clipboard, *text);
    // HTML and picture are checked for presence only, while the text above is compared in full. A
    // form the item lacks is not checked.
    if (item.html() && !held->hasHtml())
        throw ClipboardError("The clipboard did not take the HTML.");
    if (item.image() && !held->hasImage())
        throw ClipboardError("The clipboard did not take the picture.");
}

void SystemClipboard::writeText(const QString &text)
{
    QClipboard &clipboard = systemClipboard();
    clipboard.setText(text);
    expectText(clipboard, text);
}

}  // namespace dorvo::chat::answer
