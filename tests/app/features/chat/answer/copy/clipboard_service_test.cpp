/*
 * Tests copying answers, raw text and pictures to the clipboard. Most tests give ClipboardService
 * a fake clipboard that records writes and can be told to refuse them, while a local picture host
 * serves the images and a log capture collects the records. The service first writes one item with
 * several forms and falls back to a simpler write when that fails, returning false when the
 * fallback fails too. The last tests use the real system clipboard and the control that stops a
 * second press from copying again.
 */
#include "copy_test_support.h"

#include <dorvo/chat/answer/copy/clipboard_service.h>
#include <dorvo/chat/answer/copy/copy_state.h>
#include <dorvo/chat/answer/copy/plain_text.h>
#include <dorvo/test/image_host.h>
#include <dorvo/test/run_task.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace dorvo::chat::answer {
namespace {

using namespace std::chrono_literals;
using test::ImageHost;
using test::runTask;
using testing::FakeClipboard;
using testing::LogCapture;
using Kind = ClipboardItem::Form::Kind;

// Keeps the order of the forms, so the comparisons in the tests check the order as well as the
// presence of each form.
std::vector<Kind> kindsOf(const ClipboardItem &item)
{
    std::vector<Kind> kinds;
    for (const auto &form : item.forms())
        kinds.push_back(form.kind);
    return kinds;
}

// Mixes bold, strikethrough and a list: the plain text loses the ** and ~~ marks but keeps the
// list dashes, while the HTML turns each into its tag.
const QString kAnswer = QStringLiteral("**Result**: ~~old~~ new\n\n- one\n- two");

TEST(CopyMarkdownRich, PutsPlainTextAndHtmlIntoOneItem)
{
    auto clipboard = std::make_shared<FakeClipboard>();
    ClipboardService service(clipboard);
    EXPECT_TRUE(service.copyMarkdownRich(kAnswer));
    ASSERT_EQ(clipboard->items.size(), 1u);
    const ClipboardItem &item = clipboard->items[0];
    EXPECT_EQ(kindsOf(item), (std::vector<Kind>{Kind::plainText, Kind::html}));
    EXPECT_EQ(item.plainText(), QStringLiteral("Result: old new\n\n- one\n- two"));
    EXPECT_EQ(item.html(), QStringLiteral("<p><strong>Result</strong>: <s>old</s> new</p>\n<ul>\n<li>one</li>\n"
                                          "<li>two</li>\n</ul>\n"));
    // The plain text travels inside the item, so no separate text write may happen.
    EXPECT_TRUE(clipboard->texts.empty());
}

TEST(CopyMarkdownRich, FallsBackToPlainTextAlone)
{
    auto clipboard = std::make_shared<FakeClipboard>();
    // A negative count refuses item writes for the whole test, whereas a count of 1, used further
    // down, refuses just the next one.
    clipboard->failItems = -1;
    ClipboardService service(clipboard);
    LogCapture log;
    // The result is true because the fallback succeeded; the failed rich write shows up only in
    // the log. The fallback writes the converted plain text, not the Markdown source.
    EXPECT_TRUE(service.copyMarkdownRich(kAnswer));
    EXPECT_EQ(clipboard->texts, std::vector<QString>{markdownToPlainText(kAnswer)});
    const auto first = log.find(QStringLiteral("Rich clipboard write failed"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->level, shell::LogLevel::Error);
    ASSERT_TRUE(first->error);
    EXPECT_TRUE(first->error->message().contains(QStringLiteral("item refused")));
    EXPECT_FALSE(log.find(QStringLiteral("Fallback copy also failed")));
}

TEST(CopyMarkdownRich, SaysFalseWhenBothWritesFail)
{
    auto clipboard = std::make_shared<FakeClipboard>();
    clipboard->failItems = -1;
    // Item and text writes fail separately; both must be refused before the service reports false.
    clipboard->failText = true;
    ClipboardService service(clipboard);
    LogCapture log;
    EXPECT_FALSE(service.copyMarkdownRich(kAnswer));
    const auto record = log.find(QStringLiteral("Fallback copy also failed"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->level, shell::LogLevel::Error);
    EXPECT_TRUE(record->error && record->error->message().contains(QStringLiteral("text refused")));
}

// Raw copying follows the same path as rich copying, an item first and a plain write after a
// failure, but the Markdown stays unconverted in both.
TEST(CopyRawText, CopiesTheTextAsItIsWithItsFallback)
{
    const QString markdown = QStringLiteral("# Raw *markdown*\n\n| a |\n|---|");
    auto clipboard = std::make_shared<FakeClipboard>();
    ClipboardService service(clipboard);
    EXPECT_TRUE(service.copyRawText(markdown));
    ASSERT_EQ(clipboard->items.size(), 1u);
    EXPECT_EQ(kindsOf(clipboard->items[0]), std::vector<Kind>{Kind::plainText});
    EXPECT_EQ(clipboard->items[0].plainText(), markdown);

    clipboard->failItems = 1;
    LogCapture log;
    EXPECT_TRUE(service.copyRawText(markdown));
    EXPECT_EQ(clipboard->texts, std::vector<QString>{markdown});
    const auto first = log.find(QStringLiteral("Raw text clipboard write failed"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->stackTrace.has_value());

    // The call above used up the single refusal, so it is set again; this time the text write
    // fails as well.
    clipboard->failItems = 1;
    clipboard->failText = true;
    EXPECT_FALSE(service.copyRawText(markdown));
    const auto last = log.find(QStringLiteral("Fallback copy raw text also failed"));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->level, shell::LogLevel::Error);
    EXPECT_TRUE(last->stackTrace.has_value());
}

// The address has a query on purpose: its & must become &amp; inside the HTML attribute, while the
// plain text keeps the address exactly as given. The forms run from the picture to the plain text.
TEST(CopyImage, PutsThePictureItsHtmlAndItsUrlIntoOneItem)
{
    ImageHost host;
    host.set("/chart.png", ImageHost::png(9, 4));
    auto clipboard = std::make_shared<FakeClipboard>();
    ClipboardService service(clipboard);
    const QString url = host.url("/chart.png?v=1&s=2");
    EXPECT_TRUE(runTask(service.copyImage(url), 20s));
    ASSERT_EQ(clipboard->items.size(), 1u);
    const ClipboardItem &item = clipboard->items[0];
    EXPECT_EQ(kindsOf(item), (std::vector<Kind>{Kind::image, Kind::html, Kind::plainText}));
    EXPECT_EQ(item.image()->size(), QSize(9, 4));
    EXPECT_EQ(item.html(), QStringLiteral("<img src=\"%1\" alt=\"Image\" />").arg(url.toHtmlEscaped()));
    EXPECT_EQ(item.plainText(), url);
}

// The picture is encoded in the address itself, so no picture host is started, and the 3 by 3 size
// shows that the bytes were decoded.
TEST(CopyImage, ReadsADataUrlWithoutTheNetwork)
{
    const QString url = QStringLiteral("data:image/png;base64,") +
                        QString::fromLatin1(QByteArray::fromStdString(ImageHost::pngBytes(3, 3)).toBase64());
    auto clipboard = std::make_shared<FakeClipboard>();
    ClipboardService service(clipboard);
    EXPECT_TRUE(runTask(service.copyImage(url)));
    ASSERT_EQ(clipboard->items.size(), 1u);
    EXPECT_EQ(clipboard->items[0].image()->size(), QSize(3, 3));
}

// A row uses either path with answer, served by the picture host, or url, which is passed on as it
// is and leaves answer unused.
struct FallbackCase {
    const char *name;
    std::string path;         ///< a path on the picture host, or empty for `url`
    const char *url;          ///< used when `path` is empty
    ImageHost::Answer answer;
};

void PrintTo(const FallbackCase &c, std::ostream *out)
{
    *out << c.name;
}

// 60 seconds is longer than both limits tested here, the 800 ms passed to the service and its own
// default, so the answer cannot arrive in time.
ImageHost::Answer stalled()
{
    ImageHost::Answer answer = ImageHost::png();
    answer.delay = 60s;
    return answer;
}

// Whatever stops the picture from being fetched or decoded, the copy must still succeed with HTML
// and text.
class CopyImageFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(CopyImageFallback, GivesHtmlAndTextOnly)
{
    const FallbackCase &c = GetParam();
    ImageHost host;
    if (!c.path.empty())
        host.set(c.path, c.answer);
    const QString url = c.path.empty() ? QString::fromUtf8(c.url) : host.url(c.path);
    auto clipboard = std::make_shared<FakeClipboard>();
    // The short limit lets the stalling row give up after 800 ms instead of waiting for the
    // service's default.
    ClipboardService service(clipboard, http_images::webImageClient(), 800ms);
    LogCapture log;
    EXPECT_TRUE(runTask(service.copyImage(url), 20s));
    ASSERT_EQ(clipboard->items.size(), 1u);
    EXPECT_EQ(kindsOf(clipboard->items[0]), (std::vector<Kind>{Kind::html, Kind::plainText}));
    EXPECT_EQ(clipboard->items[0].plainText(), url);
    const auto failure = log.find(QStringLiteral("Fetching or writing the image bytes failed"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->level, shell::LogLevel::Error);
    const auto fallback = log.find(QStringLiteral("Fallback to HTML/Text image copy successful."));
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->level, shell::LogLevel::Info);
    // Rows with a url must reach the fallback without opening a connection to the picture host.
    if (c.path.empty()) {
        EXPECT_EQ(host.connections(), 0);
    }
}

// Two rows separate the checks on an answer: server_error sends real picture bytes with status
// 500, so the status alone must reject it, and not_a_picture sends status 200 and an image type
// with HTML bytes, so decoding must reject it. The rows with a url cover addresses that yield no
// picture: a local file, a resource, a relative path and data of a text type.
INSTANTIATE_TEST_SUITE_P(
    Table, CopyImageFallback,
    ::testing::Values(FallbackCase{"not_found", "/missing.png", "", ImageHost::Answer{404, "text/plain", "no", {}, {}, {}}},
                      FallbackCase{"server_error", "/broken.png", "", ImageHost::Answer{500, "image/png", ImageHost::pngBytes(), {}, {}, {}}},
                      FallbackCase{"not_a_picture", "/page.png", "", ImageHost::Answer{200, "image/png", "<html>", {}, {}, {}}},
                      FallbackCase{"stalls", "/slow.png", "", stalled()},
                      FallbackCase{"local_file", "", "file:///etc/hostname", {}},
                      FallbackCase{"resource", "", "qrc:/Dorvo/UiKit/icon.png", {}},
                      FallbackCase{"relative_path", "", "../secrets/key.png", {}},
                      FallbackCase{"data_without_picture", "", "data:text/plain,hello", {}}));

TEST(CopyImage, AServerThatStallsPastTenSecondsGivesTheFallback)
{
    ImageHost host;
    host.set("/stalled.png", stalled());
    auto clipboard = std::make_shared<FakeClipboard>();
    ClipboardService service(clipboard);  // the service's own limit
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(runTask(service.copyImage(host.url("/stalled.png")), 40s));
    // The lower bound allows half a second of slack under ten seconds. The upper one lies well
    // below the 60 second stall, so passing it proves that the limit ended the wait and not the
    // late answer.
    EXPECT_GE(clock.elapsed(), 9500);
    EXPECT_LT(clock.elapsed(), 30000);
    ASSERT_EQ(clipboard->items.size(), 1u);
    EXPECT_FALSE(clipboard->items[0].image());
}

TEST(CopyImage, SaysFalseWhenTheFallbackFailsToo)
{
    ImageHost host;
    host.set("/chart.png", ImageHost::png());
    auto clipboard = std::make_shared<FakeClipboard>();
    clipboard->failItems = -1;
    ClipboardService service(clipboard);
    LogCapture log;
    EXPECT_FALSE(runTask(service.copyImage(host.url("/chart.png"))));
    // Refused writes count too: the first item held the picture, the second was the fallback with
    // HTML and text.
    EXPECT_EQ(clipboard->itemWrites, 2);
    EXPECT_TRUE(log.find(QStringLiteral("Fetching or writing the image bytes failed")));
    const auto last = log.find(QStringLiteral("Fallback HTML image copy also failed"));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->level, shell::LogLevel::Error);
}

TEST(CopyImage, AFailedPictureWriteStillLeavesHtmlAndText)
{
    ImageHost host;
    host.set("/chart.png", ImageHost::png());
    auto clipboard = std::make_shared<FakeClipboard>();
    // Here the download works and the clipboard refuses the item with the picture; the second
    // write, without it, goes through.
    clipboard->failItems = 1;
    ClipboardService service(clipboard);
    EXPECT_TRUE(runTask(service.copyImage(host.url("/chart.png"))));
    ASSERT_EQ(clipboard->items.size(), 1u);
    EXPECT_EQ(kindsOf(clipboard->items[0]), (std::vector<Kind>{Kind::html, Kind::plainText}));
}

// An unescaped quote would end the src attribute and let the rest of the address become markup, so
// &, ", < and > are all replaced.
TEST(ImageHtml, EscapesTheUrlForItsAttribute)
{
    EXPECT_EQ(imageHtml(QStringLiteral("https://x.test/a.png?b=1&c=\"2\"><script>")).toStdString(),
              "<img src=\"https://x.test/a.png?b=1&amp;c=&quot;2&quot;&gt;&lt;script&gt;\" alt=\"Image\" />");
}

TEST(SystemClipboard, HoldsEveryFormOfAnItem)
{
    SystemClipboard clipboard;
    QImage picture(5, 6, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    clipboard.writeItem(ClipboardItem().addImage(picture).addHtml(QStringLiteral("<b>x</b>")).addText(QStringLiteral("x")));
    const QMimeData *held = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->text(), QStringLiteral("x"));
    EXPECT_EQ(held->html(), QStringLiteral("<b>x</b>"));
    ASSERT_TRUE(held->hasImage());
    EXPECT_EQ(held->imageData().value<QImage>().size(), QSize(5, 6));

    // Writing replaces the clipboard's contents and can invalidate the pointer in held, so the
    // checks below ask the clipboard again.
    clipboard.writeText(QStringLiteral("plain only"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("plain only"));
    // The HTML of the earlier item must be gone, or a rich paste would still give the old content.
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());
}

TEST(SystemClipboard, TakesARichCopyOfAnAnswer)
{
    ClipboardService service(std::make_shared<SystemClipboard>());
    ASSERT_TRUE(service.copyMarkdownRich(QStringLiteral("Visit [us](https://x.test)")));
    const QMimeData *held = QGuiApplication::clipboard()->mimeData();
    // Plain text cannot hold a link, so the address follows the label in parentheses.
    EXPECT_EQ(held->text(), QStringLiteral("Visit us (https://x.test)"));
    EXPECT_EQ(held->html(), QStringLiteral("<p>Visit <a href=\"https://x.test\">us</a></p>\n"));
}

// begin() says whether a press may go ahead, and finish() takes the result of the copy. The second
// press comes while the state is still success, so begin() refuses it and the clipboard keeps one
// item.
TEST(CopyButtonRule, PressingTwiceWithinTwoSecondsCopiesOnce)
{
    auto clipboard = std::make_shared<FakeClipboard>();
    ClipboardService service(clipboard);
    CopyControl control;
    const auto press = [&] {
        if (control.begin())
            control.finish(service.copyMarkdownRich(QStringLiteral("answer")));
    };
    press();
    press();
    EXPECT_EQ(clipboard->items.size(), 1u);
    EXPECT_EQ(control.copyState(), CopyState::success);
    // Presses count again once the state is back to idle. The 10 seconds only cap the wait, which
    // ends as soon as that happens.
    ASSERT_TRUE(test::waitUntil([&] { return control.copyState() == CopyState::idle; }, 10s));
    press();
    EXPECT_EQ(clipboard->items.size(), 2u);
}

}  // namespace
}  // namespace dorvo::chat::answer
