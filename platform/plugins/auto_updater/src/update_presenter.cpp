#include <dorvo/plugins/update_presenter.h>

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>

namespace dorvo::plugins {

namespace {

Q_LOGGING_CATEGORY(lcPresenter, "dorvo.plugins.auto_updater")

QMessageBox *newBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    auto *box = new QMessageBox(icon, title, text, QMessageBox::NoButton, parent ? parent->window() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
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
    return QDesktopServices::openUrl(url);
}

MessageBoxUpdatePresenter::MessageBoxUpdatePresenter(QWidget *parent)
    : m_parent(parent)
{
}

void MessageBoxUpdatePresenter::showUpdateAvailable(const AppcastItem &item, const QString &currentVersion)
{
    QMessageBox *box = newBox(m_parent, QMessageBox::Information, QObject::tr("Update available"),
                              QObject::tr("dorvo AI %1 is available. You have %2.")
                                  .arg(item.displayVersion(), currentVersion));
    QString notes = item.releaseNotes;
    if (isOpenableLink(item.releaseNotesLink))
        notes += (notes.isEmpty() ? QString() : QStringLiteral("\n\n")) + item.releaseNotesLink.toString();
    if (!notes.isEmpty())
        box->setInformativeText(notes);
    if (isOpenableLink(item.downloadPage)) {
        QPushButton *open = box->addButton(QObject::tr("Open download page"), QMessageBox::AcceptRole);
        const QUrl page = item.downloadPage;
        QObject::connect(open, &QPushButton::clicked, box, [page] { openDownloadPage(page); });
    }
    box->addButton(QObject::tr("Later"), QMessageBox::RejectRole);
    box->open();
}

void MessageBoxUpdatePresenter::showUpToDate(const QString &currentVersion)
{
    QMessageBox *box = newBox(m_parent, QMessageBox::Information, QObject::tr("No update"),
                              QObject::tr("You're up to date: dorvo AI %1 is the newest version.").arg(currentVersion));
    box->addButton(QMessageBox::Ok);
    box->open();
}

void MessageBoxUpdatePresenter::showError(const QString &message)
{
    QMessageBox *box = newBox(m_parent, QMessageBox::Warning, QObject::tr("Update check failed"),
                              QObject::tr("Checking for updates failed."));
    box->setInformativeText(message);
    box->addButton(QMessageBox::Ok);
    box->open();
}

}  // namespace dorvo::plugins
