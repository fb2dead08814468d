#include <dorvo/plugins/update_presenter.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

namespace dorvo::plugins {
namespace {

QStringList buttonTexts(const QMessageBox *box)
{
    QStringList texts;
    for (const QAbstractButton *button : box->buttons())
        texts.append(button->text());
    return texts;
}

TEST(UpdatePresenterTest, OffersTheDownloadPageOnlyForWebLinks)
{
    struct Case {
        const char *page;
        bool offered;
    };
    for (const Case &c : {Case{"https://downloads.example.invalid/dorvo-ai/1.5.0", true},
                          Case{"file:///tmp/dorvo-installer.sh", false}, Case{"javascript:alert(1)", false}}) {
        QWidget window;
        MessageBoxUpdatePresenter presenter(&window);
        AppcastItem item;
        item.shortVersion = QStringLiteral("1.5.0");
        item.version = QStringLiteral("60");
        item.releaseNotes = QStringLiteral("Faster answers");
        item.releaseNotesLink = QUrl(QStringLiteral("ftp://notes.example.invalid/1.5.0"));
        item.downloadPage = QUrl(QString::fromUtf8(c.page));
        presenter.showUpdateAvailable(item, QStringLiteral("1.4.0"));

        const auto boxes = window.findChildren<QMessageBox *>();
        ASSERT_EQ(boxes.size(), 1) << c.page;
        const QMessageBox *box = boxes.front();
        EXPECT_TRUE(box->text().contains(QStringLiteral("1.5.0")));
        EXPECT_TRUE(box->text().contains(QStringLiteral("1.4.0")));
        // The notes are shown; a notes link that is not http(s) is left out.
        EXPECT_EQ(box->informativeText(), QStringLiteral("Faster answers"));
        EXPECT_EQ(buttonTexts(box).contains(QStringLiteral("Open download page")), c.offered) << c.page;
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_FALSE(box->windowModality() == Qt::NonModal);
    }
}

TEST(UpdatePresenterTest, SaysUpToDateAndErrors)
{
    QWidget window;
    MessageBoxUpdatePresenter presenter(&window);
    presenter.showUpToDate(QStringLiteral("1.4.0"));
    presenter.showError(QStringLiteral("The update feed answered with HTTP status 404."));
    const auto boxes = window.findChildren<QMessageBox *>();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0]->text().contains(QStringLiteral("up to date")));
    EXPECT_TRUE(boxes[1]->informativeText().contains(QStringLiteral("404")));
}

}  // namespace
}  // namespace dorvo::plugins
