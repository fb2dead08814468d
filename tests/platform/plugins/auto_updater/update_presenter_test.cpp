/*
 * Shows update messages over a window through the presenter and checks the resulting message boxes
 * as a user would meet them. The presenter hands out no box, so the tests find them among the
 * application's top-level widgets, by the window they are transient for. Every test therefore
 * needs a running QApplication, and each window is declared before its presenter, so that the
 * presenter is destroyed first.
 */
#include <dorvo/plugins/update_presenter.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

#include <algorithm>

namespace dorvo::plugins {
namespace {

// The message boxes that belong to `window`, ordered by their titles.
QList<QMessageBox *> boxesOf(const QWindow &window)
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        // A widget has no window handle until its native window exists, so a box that was never
        // shown is skipped here instead of dereferencing null.
        if (box && box->windowHandle() && box->windowHandle()->transientParent() == &window)
            boxes.append(box);
    }
    // Qt promises no order for top-level widgets; sorting by title gives the fixed indexes that
    // SaysUpToDateAndErrors relies on.
    std::sort(boxes.begin(), boxes.end(), [](QMessageBox *a, QMessageBox *b) {
        return a->windowTitle() < b->windowTitle();
    });
    return boxes;
}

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
        // A new window for each case: boxesOf filters by window, so a box of another case cannot
        // be counted.
        QWindow window;
        window.show();
        MessageBoxUpdatePresenter presenter(&window);
        AppcastItem item;
        item.shortVersion = QStringLiteral("1.5.0");
        item.version = QStringLiteral("60");
        item.releaseNotes = QStringLiteral("Faster answers");
        // The ftp link must leave no trace: the exact comparison of the informative text below
        // would fail on any added line.
        item.releaseNotesLink = QUrl(QStringLiteral("ftp://notes.example.invalid/1.5.0"));
        item.downloadPage = QUrl(QString::fromUtf8(c.page));
        presenter.showUpdateAvailable(item, QStringLiteral("1.4.0"));

        const auto boxes = boxesOf(window);
        // Stops here on an empty list, since front() needs at least one element.
        ASSERT_EQ(boxes.size(), 1) << c.page;
        const QMessageBox *box = boxes.front();
        EXPECT_TRUE(box->text().contains(QStringLiteral("1.5.0")));
        EXPECT_TRUE(box->text().contains(QStringLiteral("1.4.0")));
        // The notes are shown; a notes link that is not http(s) is left out.
        EXPECT_EQ(box->informativeText(), QStringLiteral("Faster answers"));
        EXPECT_EQ(buttonTexts(box).contains(QStringLiteral("Open download page")), c.offered) << c.page;
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        // Modal to the application window alone, and shown over it.
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(QGuiApplication::modalWindow(), box->windowHandle());
    }
}

TEST(UpdatePresenterTest, SaysUpToDateAndErrors)
{
    QWindow window;
    window.show();
    // A QPointer turns null when its object is destroyed, so the boxes can still be asked about
    // after the presenter is gone.
    QList<QPointer<QMessageBox>> boxes;
    {
        MessageBoxUpdatePresenter presenter(&window);
        presenter.showUpToDate(QStringLiteral("1.4.0"));
        presenter.showError(QStringLiteral("The update feed answered with HTTP status 404."));
        const auto shown = boxesOf(window);
        ASSERT_EQ(shown.size(), 2);
        EXPECT_TRUE(shown[0]->text().contains(QStringLiteral("up to date")));
        EXPECT_TRUE(shown[1]->informativeText().contains(QStringLiteral("404")));
        for (QMessageBox *box : shown)
            boxes.append(box);
        // A box the user closed is gone at once.
        shown[0]->close();
        // Delivers pending deleteLater() requests now; without a running event loop the closed box
        // would still exist at the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(boxes[0].isNull());
    }
    // The boxes still open go with the presenter: no window of the application outlives it.
    EXPECT_TRUE(boxes[1].isNull());
}

TEST(UpdatePresenterTest, WithoutAWindowTheBoxesAreApplicationModal)
{
    MessageBoxUpdatePresenter presenter(nullptr);
    presenter.showUpToDate(QStringLiteral("1.4.0"));
    QMessageBox *box = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // With no window to filter by, the visible box is taken as the presenter's.
        if (auto *candidate = qobject_cast<QMessageBox *>(widget); candidate && candidate->isVisible())
            box = candidate;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowHandle()->transientParent(), nullptr);
    EXPECT_NE(box->windowModality(), Qt::NonModal);
}

}  // namespace
}  // namespace dorvo::plugins
