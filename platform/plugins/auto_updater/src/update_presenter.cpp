/*
 * Shows the results of update checks as message boxes that do not block the caller. Each show
 * method builds a box with newBox(), registers it with track(), adds its texts and buttons and
 * opens it. A box deletes itself when closed, and the presenter's destructor deletes those still
 * open. Links from the feed become a button or text only after isOpenableLink() accepts them.
 */
#include <dorvo/plugins/update_presenter.h>

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

namespace dorvo::plugins {

namespace {

Q_LOGGING_CATEGORY(lcPresenter, "dorvo.plugins.auto_updater")

QMessageBox *newBox(QWindow *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    auto *box = new QMessageBox(icon, title, text, QMessageBox::NoButton);
    // The box is opened without waiting, so no caller is left to delete it. Once it is gone, the
    // QPointer kept by track() turns null.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The version text from the feed ends up in this box's text, so markup in it is shown as
    // typed.
    box->setTextFormat(Qt::PlainText);
    if (parent) {
        // The application window is not a widget: the box belongs to it through its native
        // window, which keeps it above the window and modal to it alone.
        box->winId();
        // windowHandle() is null until winId() above has made the native window, so the two calls
        // must keep this order.
        box->windowHandle()->setTransientParent(parent);
    }
    // Window modality needs a parent to block; without one the box blocks the whole application.
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    return box;
}

}  // namespace

bool openDownloadPage(const QUrl &url)
{
    if (!isOpenableLink(url)) {
        qCWarning(lcPresenter) << "Refused to open a download page that is not an http(s) link:" << url.scheme();
        return false;
    }
    // The result tells whether the desktop accepted the request, not whether the page loaded.
    return QDesktopServices::openUrl(url);
}

MessageBoxUpdatePresenter::MessageBoxUpdatePresenter(QWindow *parent)
    : m_parent(parent)
{
}

MessageBoxUpdatePresenter::~MessageBoxUpdatePresenter()
{
    // No widget owns the boxes: those still open go with the plugin.
    for (const QPointer<QMessageBox> &box : std::as_const(m_boxes))
        delete box.data();
}

void MessageBoxUpdatePresenter::track(QMessageBox *box)
{
    // Boxes closed since the last call have left null pointers behind; dropping them keeps the
    // list from growing with each check.
    m_boxes.removeAll(nullptr);
    m_boxes.append(box);
}

void MessageBoxUpdatePresenter::showUpdateAvailable(const AppcastItem &item, const QString &currentVersion)
{
    QMessageBox *box = newBox(m_parent, QMessageBox::Information, QObject::tr("Update available"),
                              QObject::tr("dorvo AI %1 is available. You have %2.")
                                  .arg(item.displayVersion(), currentVersion));
    track(box);
    // Notes and link are joined with a blank line between them. With one of the two missing, the
    // other stands alone, and with neither no informative text is set.
    QString notes = item.releaseNotes;
    if (isOpenableLink(item.releaseNotesLink))
        notes += (notes.isEmpty() ? QString() : QStringLiteral("\n\n")) + item.releaseNotesLink.toString();
    if (!notes.isEmpty())
        box->setInformativeText(notes);
    if (isOpenableLink(item.downloadPage)) {
        QPushButton *open = box->addButton(QObject::tr("Open download page"), QMessageBox::AcceptRole);
        // The click comes after this method has returned and `item` may be gone, so the handler
        // holds its own copy of the address.
        const QUrl page = item.downloadPage;
        QObject::connect(open, &QPushButton::clicked, box, [page] { openDownloadPage(page); });
    }
    // As the one button with the reject role, it also serves the Escape key.
    box->addButton(QObject::tr("Later"), QMessageBox::RejectRole);
    box->open();
}

void MessageBoxUpdatePresenter::showUpToDate(const QString &currentVersion)
{
    QMessageBox *box = newBox(m_parent, QMessageBox::Information, QObject::tr("No update"),
                              QObject::tr("You're up to date: dorvo AI %1 is the newest version.").arg(currentVersion));
    track(box);
    box->addButton(QMessageBox::Ok);
    box->open();
}

void MessageBoxUpdatePresenter::showError(const QString &message)
{
    QMessageBox *box = newBox(m_parent, QMessageBox::Warning, QObject::tr("Update check failed"),
                              QObject::tr("Checking for updates failed."));
    track(box);
    box->setInformativeText(message);
    box->addButton(QMessageBox::Ok);
    box->open();
}

}  // namespace dorvo::plugins
