/*
 * Checks how a picture from an answer is saved to disk. The path under test starts with the URL:
 * web addresses are accepted, a file extension is taken from the URL or from the server's content
 * type, the user picks a target in a save dialog, and a downloads service does the transfer, whose
 * outcome becomes a message in the user's language. Dialog and downloads are fakes shared between
 * the test and the saver, so a test sets their answers first, runs the task and then reads what
 * they were asked. A local image host counts the requests that choosing an extension causes.
 */
#include "copy_test_support.h"

#include <dorvo/chat/answer/copy/answer_image_save.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/shell/preferences_cache.h>
#include <dorvo/shell/texts.h>
#include <dorvo/test/image_host.h>
#include <dorvo/test/run_task.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace dorvo::chat::answer {
namespace {

using namespace std::chrono_literals;
using api::MessageContext;
using api::UiResponseModel;
using api::UiResponseType;
using shell::DownloadOutcome;
using shell::DownloadResultStatus;
using test::ImageHost;
using test::runTask;
using testing::FakeDialog;
using testing::LogCapture;

// A result carries its message for more than one language, and the context picks one. std::string
// makes a failed comparison readable in the test output.
std::string english(const UiResponseModel &result)
{
    return result.localizedMessage(MessageContext::English()).toStdString();
}

std::string german(const UiResponseModel &result)
{
    return result.localizedMessage(MessageContext::German()).toStdString();
}

/// What the downloads service was asked, and what it answers.
struct FakeDownloads {
    // Empty means that the service did not take the download at all, which is different from an
    // outcome that reports an error.
    std::optional<DownloadOutcome> outcome;
    // When set, the call throws instead of answering; the outcome is then not looked at.
    bool fails = false;
    int started = 0;
    QString url;
    QString fileName;
    QString targetPath;
};

// The parameters are taken by value because a coroutine keeps its own copies of them in its frame;
// references could dangle once it is suspended. The shared pointer keeps the record alive for as
// long as the task needs it.
QCoro::Task<std::optional<DownloadOutcome>> answerDownload(std::shared_ptr<FakeDownloads> downloads, QString url,
                                                           QString fileName, QString targetPath)
{
    // The request is recorded before the failure is raised, so a test can also see what a failing
    // call was given. The exception is kept in the task and comes out where the task is awaited.
    ++downloads->started;
    downloads->url = url;
    downloads->fileName = fileName;
    downloads->targetPath = targetPath;
    if (downloads->fails)
        throw std::runtime_error("the transfer service broke");
    co_return downloads->outcome;
}

// The two ends of a save that a test controls. Both are shared pointers, so answers set after
// services() was called still reach the saver, and what it asked can be read back here.
struct Fakes {
    std::shared_ptr<FakeDialog> dialog = std::make_shared<FakeDialog>();
    std::shared_ptr<FakeDownloads> downloads = std::make_shared<FakeDownloads>();

    ImageSaveServices services(const QString &language = QStringLiteral("en")) const
    {
        // The callback captures the downloads pointer and not this, so it stays valid even if the
        // Fakes object goes first.
        return ImageSaveServices{dialog,
                                 [downloads = downloads](QString url, QString fileName, QString targetPath) {
                                     return answerDownload(downloads, std::move(url), std::move(fileName),
                                                           std::move(targetPath));
                                 },
                                 shell::lookupAppLocalizations(language)};
    }
};

// The task is the same for each outcome; just the status and the path differ. Its file name,
// saved.png, is what the success message shows, whatever the path says.
DownloadOutcome outcome(DownloadResultStatus status, std::optional<QString> path = std::nullopt)
{
    shell::DownloadTask task;
    task.taskId = QStringLiteral("t1");
    task.url = QStringLiteral("https://x.test/a.png");
    task.filename = QStringLiteral("saved.png");
    task.directory = QStringLiteral("/home/u/Pictures");
    return DownloadOutcome{std::move(path), status, task};
}

TEST(AnswerImageName, IsThePrefixAndTheMilliseconds)
{
    // The base name has no extension; save() adds a dot and the chosen one, as in
    // dorvoai_image_42.jpg.
    EXPECT_EQ(answerImageBaseName(1'700'000'000'123), QStringLiteral("dorvoai_image_1700000000123"));
}

struct ExtensionCase {
    const char *url;
    const char *extension;
    // True when the URL has a path but its last segment gives no usable extension. The extension
    // is then "png", which stays in force if the server does not help either.
    bool askServer;
};

class ExtensionOfUrl : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionOfUrl, ComesFromTheLastPathSegment)
{
    // Pure text work on the URL; no host is involved in this table.
    const ExtensionFromUrl choice = extensionFromUrl(QString::fromUtf8(GetParam().url));
    EXPECT_EQ(choice.extension.toStdString(), GetParam().extension);
    EXPECT_EQ(choice.askServer, GetParam().askServer);
}

// What follows the last dot of the last segment counts, in lower case, so archive.tar.gz gives gz.
// It must be short and made of plain letters or digits: the 9 characters of "ninechars" pass, the
// 11 of "verylongext" do not, nor does "j-g". Query and fragment are left out: p.webp?size=2#top
// gives webp. A URL with no path, or just "/", gives png without asking, while "/dir/" does ask.
INSTANTIATE_TEST_SUITE_P(
    Table, ExtensionOfUrl,
    ::testing::Values(ExtensionCase{"https://x.test/photos/Holiday.JPG", "jpg", false},
                      ExtensionCase{"https://x.test/a/chart.png", "png", false},
                      ExtensionCase{"https://x.test/a/CHART.PNG", "png", false},
                      ExtensionCase{"https://x.test/img/render", "png", true},
                      ExtensionCase{"https://x.test/a.verylongext", "png", true},
                      ExtensionCase{"https://x.test/a.ninechars", "ninechars", false},
                      ExtensionCase{"https://x.test/a.j-g", "png", true},
                      ExtensionCase{"https://x.test/a.jp%C3%A9", "png", true},
                      ExtensionCase{"https://x.test/a.", "png", true},
                      ExtensionCase{"https://x.test/dir/", "png", true},
                      ExtensionCase{"https://x.test/files/archive.tar.gz", "gz", false},
                      ExtensionCase{"https://x.test/p.webp?size=2#top", "webp", false},
                      ExtensionCase{"https://x.test", "png", false},
                      ExtensionCase{"https://x.test/", "png", false},
                      ExtensionCase{"https://x.test?q=a.jpg", "png", false}));

TEST(ExtensionOfContentType, OnlyPictureTypesNameTheFile)
{
    // The subtype is not simply copied: jpeg becomes jpg and svg+xml becomes svg. Case and
    // parameters such as "; q=1" make no difference.
    EXPECT_EQ(extensionForContentType("image/jpeg"), QStringLiteral("jpg"));
    EXPECT_EQ(extensionForContentType("IMAGE/GIF"), QStringLiteral("gif"));
    EXPECT_EQ(extensionForContentType("image/webp; q=1"), QStringLiteral("webp"));
    EXPECT_EQ(extensionForContentType("image/svg+xml"), QStringLiteral("svg"));
    // No value leaves the caller with its own fallback, so a server that sends a page or a script
    // does not get to name the file .html or .sh. An unknown image type is treated the same way.
    EXPECT_EQ(extensionForContentType("text/html"), std::nullopt);
    EXPECT_EQ(extensionForContentType("application/x-desktop"), std::nullopt);
    EXPECT_EQ(extensionForContentType("application/x-shellscript"), std::nullopt);
    EXPECT_EQ(extensionForContentType("image/x-not-a-known-type"), std::nullopt);
    EXPECT_EQ(extensionForContentType(""), std::nullopt);
}

// One URL path on the local host, the answer waiting there, the extension expected and the number
// of requests the host should have seen.
struct AskCase {
    const char *name;
    std::string path;
    ImageHost::Answer answer;
    const char *extension;
    std::size_t requests;
};

// GoogleTest finds this overload through the type's namespace and prints the row's name on
// failure; without it the bytes of the struct would be printed.
void PrintTo(const AskCase &c, std::ostream *out)
{
    *out << c.name;
}

// The body is four dots and no picture: the choice of an extension rests on status and content
// type, not on the bytes.
ImageHost::Answer typed(int status, std::string contentType)
{
    return ImageHost::Answer{status, std::move(contentType), "....", {}, {}, {}};
}

// The rows are registered as Table/ContentTypeRequest. The plain TEST cases below that use the
// same name form a suite of their own, so the two kinds do not clash.
class ContentTypeRequest : public ::testing::TestWithParam<AskCase> {};

TEST_P(ContentTypeRequest, DecidesWhenTheUrlDoesNot)
{
    const AskCase &c = GetParam();
    ImageHost host;
    // The answer is installed before the saver runs, even for rows that should not ask, so that a
    // needless request would show in the result as well as in the count.
    host.set(c.path, c.answer);
    Fakes fakes;
    AnswerImageSaver saver(fakes.services());
    EXPECT_EQ(runTask(saver.chooseExtension(host.url(c.path)), 20s).toStdString(), c.extension);
    EXPECT_EQ(host.requests().size(), c.requests);
    // Rows that expect no request have no first entry to look at.
    if (c.requests > 0) {
        EXPECT_EQ(host.requests()[0].method, "GET");
    }
}

// In the first two rows the host would say image/gif, so "gif" as a result would mean that it was
// asked. The last rows show when an answer is not used: a type that is no picture, no type at all,
// or a status other than 200. Even 201 with image/jpeg ends in png.
INSTANTIATE_TEST_SUITE_P(
    Table, ContentTypeRequest,
    ::testing::Values(AskCase{"upper_case_jpg_asks_nobody", "/photo.JPG", typed(200, "image/gif"), "jpg", 0},
                      AskCase{"png_asks_nobody", "/chart.png", typed(200, "image/gif"), "png", 0},
                      AskCase{"no_dot", "/render", typed(200, "image/jpeg"), "jpg", 1},
                      AskCase{"too_long", "/a.verylongext", typed(200, "image/gif"), "gif", 1},
                      AskCase{"bad_characters", "/a.j-g", typed(200, "image/webp"), "webp", 1},
                      AskCase{"not_a_picture_type", "/page", typed(200, "text/html"), "png", 1},
                      AskCase{"no_content_type", "/bare", typed(200, ""), "png", 1},
                      AskCase{"refused", "/gone", typed(404, "image/jpeg"), "png", 1},
                      AskCase{"only_200_counts", "/created", typed(201, "image/jpeg"), "png", 1}));

// An unanswered request must not hold up the save dialog for long. After the limit the extension
// falls back to png, as it does for a refused request.
TEST(ContentTypeRequest, GivesUpAfterThreeSeconds)
{
    ImageHost host;
    ImageHost::Answer stalled = typed(200, "image/jpeg");
    // Far longer than the 20 s that runTask waits, so the task can finish in time just by giving
    // up on its own.
    stalled.delay = 60s;
    host.set("/slow", stalled);
    Fakes fakes;
    AnswerImageSaver saver(fakes.services());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(runTask(saver.chooseExtension(host.url("/slow")), 20s), QStringLiteral("png"));
    // The lower bound, a little under three seconds, shows that the saver did wait; the upper one
    // leaves room for a slow machine.
    EXPECT_GE(clock.elapsed(), 2900);
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(ContentTypeRequest, AUrlWithoutPathAsksNobody)
{
    ImageHost host;
    Fakes fakes;
    AnswerImageSaver saver(fakes.services());
    EXPECT_EQ(runTask(saver.chooseExtension(host.url(""))), QStringLiteral("png"));
    // Stricter than counting requests: not even a connection was opened.
    EXPECT_EQ(host.connections(), 0);
}

TEST(SaveAnswerImage, ProposesTheNameAndSavesWhereTheUserChose)
{
    ImageHost host;
    Fakes fakes;
    // The chosen name differs from the proposed one, so the checks below can tell which of the two
    // ends up where.
    fakes.dialog->answer = QStringLiteral("/home/u/Pictures/mine.jpg");
    fakes.downloads->outcome = outcome(DownloadResultStatus::success, QStringLiteral("/home/u/Pictures/mine.jpg"));
    // The last argument supplies the time in milliseconds. Fixed at 42, it makes the proposed name
    // predictable: dorvoai_image_42, with jpg from the .JPG of the URL.
    AnswerImageSaver saver(fakes.services(QStringLiteral("de")), http_images::webImageClient(), [] { return 42; });
    const QString url = host.url("/photo.JPG");
    const UiResponseModel result = runTask(saver.save(url));
    EXPECT_EQ(result.type(), UiResponseType::success);
    EXPECT_EQ(fakes.dialog->suggested, QStringLiteral("dorvoai_image_42.jpg"));
    EXPECT_EQ(fakes.dialog->title, QStringLiteral("Datei speichern"));
    EXPECT_EQ(fakes.downloads->url, url);
    // The service gets the proposed name as the file name, while the user's choice travels
    // separately as the target path.
    EXPECT_EQ(fakes.downloads->fileName, QStringLiteral("dorvoai_image_42.jpg"));
    EXPECT_EQ(fakes.downloads->targetPath, QStringLiteral("/home/u/Pictures/mine.jpg"));
    EXPECT_EQ(host.connections(), 0) << "the extension came from the URL";
}

TEST(SaveAnswerImage, RefusesDataUrlsAndEverythingButTheWeb)
{
    // Two data URLs, a file URL, a bare path, a Qt resource and ftp: none of them is http or
    // https.
    for (const char *url : {"data:image/png;base64,aGk=", "data:text/html,<b>x</b>", "file:///etc/passwd",
                            "/etc/passwd", "qrc:/Dorvo/x.png", "ftp://127.0.0.1/x.png"}) {
        Fakes fakes;
        // The dialog would accept, so a missing check would go on to the download and be seen in
        // the counts below.
        fakes.dialog->answer = QStringLiteral("/tmp/out.png");
        AnswerImageSaver saver(fakes.services());
        const UiResponseModel result = runTask(saver.save(QString::fromUtf8(url)));
        EXPECT_EQ(result.type(), UiResponseType::error) << url;
        EXPECT_EQ(english(result), "File download not supported on this platform.") << url;
        EXPECT_EQ(german(result), "Datei-Download wird auf dieser Plattform nicht unterstützt.");
        // The check comes before the dialog, so the user is not asked for a place when nothing can
        // be saved there.
        EXPECT_EQ(fakes.dialog->opened, 0) << url;
        EXPECT_EQ(fakes.downloads->started, 0) << url;
    }
}

TEST(SaveAnswerImage, AnUnexpectedFailureGivesTheGeneralError)
{
    ImageHost host;
    Fakes fakes;
    fakes.dialog->answer = QStringLiteral("/tmp/out.png");
    // The service throws, and save() has to turn that into a result; an exception that got out
    // would end the test at runTask.
    fakes.downloads->fails = true;
    AnswerImageSaver saver(fakes.services());
    // Records from here on are kept, so it has to exist before the save starts.
    LogCapture log;
    const QString url = host.url("/a.png");
    const UiResponseModel result = runTask(saver.save(url));
    EXPECT_EQ(result.type(), UiResponseType::error);
    EXPECT_EQ(english(result), "An unexpected error occurred.");
    EXPECT_EQ(german(result), "Ein unerwarteter Fehler ist aufgetreten.");
    // find() compares the whole message, so the URL has to stand there complete; it has no query
    // that would need to be left out.
    const auto record = log.find(QStringLiteral("Error downloading file from URL: ") + url);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->level, shell::LogLevel::Error);
}

// Deleting the saver in the middle of a save must neither finish the waiting task nor go on to the
// dialog.
TEST(SaveAnswerImage, ASaverThatGoesResumesNobody)
{
    ImageHost host;
    ImageHost::Answer stalled = typed(200, "image/jpeg");
    stalled.delay = 60s;
    host.set("/slow", stalled);
    Fakes fakes;
    // Held by pointer so that it can be destroyed while its task is still suspended.
    auto saver = std::make_unique<AnswerImageSaver>(fakes.services());
    auto settled = std::make_shared<bool>(false);
    // The lambda captures nothing and gets the flag as a parameter, which lives in the coroutine
    // frame. A capture would live in the lambda object instead and could be gone when the
    // coroutine resumes.
    auto watch = [](QCoro::Task<UiResponseModel> task, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
        co_await std::move(task);
        *flag = true;
    };
    auto running = watch(saver->save(host.url("/slow")), settled);
    // Once the host sees a connection, save() is known to be suspended in the request for the
    // content type.
    ASSERT_TRUE(test::waitUntil([&] { return host.connections() > 0; }));
    saver.reset();
    // The condition is never true; the call is there to let pending events run for half a second,
    // and its result does not matter.
    test::waitUntil([] { return false; }, 500ms);
    EXPECT_FALSE(*settled);
    EXPECT_EQ(fakes.dialog->opened, 0);
}

// What the downloads service answers, and the type and the two texts that the user should get for
// it.
struct OutcomeCase {
    const char *name;
    std::optional<DownloadOutcome> outcome;
    UiResponseType type;
    const char *english;
    const char *german;
};

void PrintTo(const OutcomeCase &c, std::ostream *out)
{
    *out << c.name;
}

class DownloadOutcomes : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(DownloadOutcomes, BecomeTheirResult)
{
    const OutcomeCase &c = GetParam();
    Fakes fakes;
    fakes.dialog->answer = QStringLiteral("/home/u/Pictures/saved.png");
    fakes.downloads->outcome = c.outcome;
    // Calls the step below save() directly, with a ready file name, so no extension is looked for
    // and no host is needed.
    const UiResponseModel result =
        runTask(downloadImageFromUrl(QStringLiteral("https://x.test/a.png"), QStringLiteral("n.png"), fakes.services()));
    EXPECT_EQ(result.type(), c.type);
    EXPECT_EQ(english(result), c.english);
    EXPECT_EQ(german(result), c.german);
    // The action that opens the folder comes with success and with no other result.
    EXPECT_EQ(result.action() != nullptr, c.type == UiResponseType::success);
    // Holds for the "not_taken" row too: the service was asked once and declined, and there is no
    // second try.
    EXPECT_EQ(fakes.downloads->started, 1);
}

// A missing outcome, an error and an unfinished download share the general error text. The two
// cancel rows differ in their text, since in "not_saved" the transfer itself was done. The success
// row has x.png as its path but names saved.png, which comes from the task.
INSTANTIATE_TEST_SUITE_P(
    Table, DownloadOutcomes,
    ::testing::Values(
        OutcomeCase{"not_taken", std::nullopt, UiResponseType::error, "An unexpected error occurred.",
                    "Ein unerwarteter Fehler ist aufgetreten."},
        OutcomeCase{"canceled", outcome(DownloadResultStatus::canceled), UiResponseType::cancel,
                    "File download cancelled.", "Datei-Download abgebrochen."},
        OutcomeCase{"not_saved", outcome(DownloadResultStatus::notSaved), UiResponseType::cancel,
                    "File downloaded but not saved to device.",
                    "Datei heruntergeladen, aber nicht auf dem Gerät gespeichert."},
        OutcomeCase{"error", outcome(DownloadResultStatus::error), UiResponseType::error,
                    "An unexpected error occurred.", "Ein unerwarteter Fehler ist aufgetreten."},
        OutcomeCase{"not_finished", outcome(DownloadResultStatus::notFinished), UiResponseType::error,
                    "An unexpected error occurred.", "Ein unerwarteter Fehler ist aufgetreten."},
        OutcomeCase{"success", outcome(DownloadResultStatus::success, QStringLiteral("/home/u/Pictures/x.png")),
                    UiResponseType::success, "Successfully downloaded 'saved.png'.",
                    "'saved.png' erfolgreich heruntergeladen."}));

TEST(DownloadImageFromUrl, ACancelledDialogStartsNothing)
{
    Fakes fakes;
    // A fresh FakeDialog holds no answer, which is how a dialog closed without a choice looks.
    const UiResponseModel result = runTask(
        downloadImageFromUrl(QStringLiteral("https://x.test/a.png"), QStringLiteral("n.png"), fakes.services()));
    EXPECT_EQ(result.type(), UiResponseType::cancel);
    EXPECT_EQ(english(result), "File download cancelled.");
    EXPECT_EQ(german(result), "Datei-Download abgebrochen.");
    EXPECT_EQ(fakes.dialog->opened, 1);
    EXPECT_EQ(fakes.dialog->title, QStringLiteral("Save file"));
    EXPECT_EQ(fakes.dialog->suggested, QStringLiteral("n.png"));
    EXPECT_EQ(fakes.downloads->started, 0);
}

TEST(DownloadImageFromUrl, OpenFolderRevealsTheDownloadedFile)
{
    QStringList revealed;
    // The function is set for the whole program and holds a reference to the local list, so it
    // must not stay installed after the list is gone.
    shell::setRevealFileFunction([&revealed](const QString &file, const QString &) { revealed << file; });
    // The path reported by the download comes first. Without one, saved.png in the Pictures folder
    // is expected, which is both the dialog's answer and the task's directory joined with its file
    // name.
    for (const auto &[path, expected] :
         std::vector<std::pair<std::optional<QString>, QString>>{
             {QStringLiteral("/home/u/Pictures/final.png"), QStringLiteral("/home/u/Pictures/final.png")},
             {std::nullopt, QStringLiteral("/home/u/Pictures/saved.png")}}) {
        Fakes fakes;
        fakes.dialog->answer = QStringLiteral("/home/u/Pictures/saved.png");
        fakes.downloads->outcome = outcome(DownloadResultStatus::success, path);
        const UiResponseModel result = runTask(
            downloadImageFromUrl(QStringLiteral("https://x.test/a.png"), QStringLiteral("n.png"), fakes.services("de")));
        ASSERT_TRUE(result.action());
        EXPECT_EQ(result.action()->label, QStringLiteral("Ordner öffnen"));
        runTask(result.action()->onPressed());
        ASSERT_FALSE(revealed.isEmpty());
        // The list grows over both rounds, so its last entry is the one that this round added.
        EXPECT_EQ(revealed.constLast(), expected);
    }
    shell::setRevealFileFunction({});
}

TEST(DownloadImageFromUrl, AFailureIsLoggedWithTheUrl)
{
    Fakes fakes;
    fakes.dialog->answer = QStringLiteral("/tmp/x.png");
    // The service throws, which gives the log record an error to carry besides its message.
    fakes.downloads->fails = true;
    LogCapture log;
    // A signed download link carries its secret in the query, which never reaches the log.
    const UiResponseModel result = runTask(downloadImageFromUrl(
        QStringLiteral("https://x.test/a.png?X-Amz-Signature=secret123"), QStringLiteral("n.png"), fakes.services()));
    EXPECT_EQ(result.type(), UiResponseType::error);
    EXPECT_EQ(english(result), "An unexpected error occurred.");
    // Looks for the start of the message, because LogCapture::find() would need the exact text,
    // including whatever stands after the path.
    const auto record = std::find_if(log.records.begin(), log.records.end(), [](const shell::LogRecord &r) {
        return r.message.startsWith(QStringLiteral("Error downloading file from URL: https://x.test/a.png"));
    });
    ASSERT_NE(record, log.records.end());
    EXPECT_FALSE(record->message.contains(QStringLiteral("secret123"))) << record->message.toStdString();
    // The text of the exception goes into the record for the maintainer, while the user sees the
    // general message.
    EXPECT_TRUE(record->error && record->error->message().contains(QStringLiteral("transfer service broke")));
}

TEST(DownloadImageFromUrl, NeverHandsALocalUrlToTheTransfer)
{
    Fakes fakes;
    fakes.dialog->answer = QStringLiteral("/tmp/x.png");
    // Bypasses save(), which shows that this function makes the check itself and does not rely on
    // its caller.
    const UiResponseModel result = runTask(
        downloadImageFromUrl(QStringLiteral("file:///home/u/.ssh/id_rsa"), QStringLiteral("n.png"), fakes.services()));
    EXPECT_EQ(result.type(), UiResponseType::error);
    EXPECT_EQ(english(result), "File download not supported on this platform.");
    EXPECT_EQ(fakes.dialog->opened, 0);
    EXPECT_EQ(fakes.downloads->started, 0);
}

TEST(SaveAnswerImage, GoesThroughTheAppsDialogAndDownloadsService)
{
    // Here the services come from the application's container; replaced are just the outer ends,
    // namely the transfer client, the dialog and the stored preferences.
    auto transfers = std::make_shared<shell::fakes::FakeTransferManagerClient>();
    auto dialog = std::make_shared<FakeDialog>();
    dialog->answer = QStringLiteral("/home/u/Pictures/mine.jpg");
    // An English user: the texts follow the stored language.
    const auto cache = runTask(shell::PreferencesCache::load(std::make_shared<shell::MemoryPreferencesStore>(
        shell::PreferenceMap{{QStringLiteral("language"), QStringLiteral("en")}})));
    // The values are converted to pointers to the base type by hand, so that each override has the
    // type the test means to provide.
    state::Container container(
        {shell::preferencesCacheProvider.overrideWithValue(cache),
         shell::transferManagerClientProvider.overrideWithValue(std::shared_ptr<shell::TransferManagerClient>(transfers)),
         saveFileDialogProvider.overrideWithValue(std::shared_ptr<SaveFileDialog>(dialog))});
    AnswerImageSaver saver(imageSaveServicesOf(container));
    // Stays empty until the save has finished, which is what the last wait looks for.
    auto result = std::make_shared<std::optional<UiResponseModel>>();
    auto watch = [](QCoro::Task<UiResponseModel> task,
                    std::shared_ptr<std::optional<UiResponseModel>> out) -> QCoro::Task<void> {
        out->emplace(co_await std::move(task));
    };
    // Names under .invalid are reserved and do not resolve. None is needed: the extension is in
    // the URL and the transfer is faked.
    auto running = watch(saver.save(QStringLiteral("https://pictures.example.invalid/photo.JPG")), result);
    // The save stays suspended after this point until the test reports a status for the transfer.
    ASSERT_TRUE(test::waitUntil([&] { return transfers->enqueued.size() == 1; }));
    const shell::DownloadTask task = transfers->enqueued[0];
    EXPECT_EQ(task.url, QStringLiteral("https://pictures.example.invalid/photo.JPG"));
    // The chosen path is split for the transfer: /home/u/Pictures/mine.jpg becomes the directory
    // and mine.jpg. The proposed name is no longer used.
    EXPECT_EQ(task.filename, QStringLiteral("mine.jpg"));
    EXPECT_EQ(task.directory, QStringLiteral("/home/u/Pictures"));
    EXPECT_EQ(dialog->title, QStringLiteral("Save file"));
    // The real clock is at work here, so the digits in the middle of the name are left unchecked.
    EXPECT_TRUE(dialog->suggested.startsWith(QStringLiteral("dorvoai_image_")));
    EXPECT_TRUE(dialog->suggested.endsWith(QStringLiteral(".jpg")));
    // The final path is stored before completion is reported, so that it is there when the result
    // is put together.
    transfers->paths[task.taskId] = QStringLiteral("/home/u/Pictures/mine.jpg");
    transfers->reportStatus(task.taskId, shell::TaskStatus::complete);
    ASSERT_TRUE(test::waitUntil([&] { return result->has_value(); }));
    EXPECT_EQ((*result)->type(), UiResponseType::success);
    EXPECT_EQ(english(**result), "Successfully downloaded 'mine.jpg'.");
}

// Gives the first visible file dialog among the top-level windows, or null while there is none,
// which lets a caller poll it. Hidden ones are passed over, since a dialog from an earlier round
// may still exist.
QFileDialog *openSaveDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

TEST(QtSaveFileDialog, OffersTheNameUnderTheTitleAndReportsTheChoice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QtSaveFileDialog dialogs;
    // The same object serves both rounds, so a cancelled dialog must leave it ready for the next
    // one.
    for (const bool accept : {false, true}) {
        // The outer optional says whether the task has finished, the inner one what was chosen. A
        // cancelled dialog therefore gives an outer value that holds an empty inner one.
        auto chosen = std::make_shared<std::optional<std::optional<QString>>>();
        auto watch = [](QCoro::Task<std::optional<QString>> task,
                        std::shared_ptr<std::optional<std::optional<QString>>> out) -> QCoro::Task<void> {
            *out = co_await std::move(task);
        };
        auto running = watch(dialogs.chooseSavePath(QStringLiteral("Save file"), QStringLiteral("dorvoai_image_1.png")),
                             chosen);
        QFileDialog *dialog = nullptr;
        // The assignment inside the condition is intended: it keeps the dialog that ended the
        // wait.
        ASSERT_TRUE(test::waitUntil([&] { return (dialog = openSaveDialog()) != nullptr; }));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save file"));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        ASSERT_FALSE(dialog->selectedFiles().isEmpty());
        // Just the end is compared, because the dialog puts its current directory in front of the
        // name.
        EXPECT_TRUE(dialog->selectedFiles().constFirst().endsWith(QStringLiteral("dorvoai_image_1.png")));
        const QString target = dir.filePath(QStringLiteral("picked.png"));
        if (accept) {
            dialog->setDirectory(dir.path());
            dialog->selectFile(target);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        } else {
            dialog->reject();
        }
        ASSERT_TRUE(test::waitUntil([&] { return chosen->has_value(); }));
        if (accept) {
            EXPECT_EQ(**chosen, target);
        } else {
            EXPECT_EQ(**chosen, std::nullopt);
        }
    }
}

}  // namespace
}  // namespace dorvo::chat::answer
