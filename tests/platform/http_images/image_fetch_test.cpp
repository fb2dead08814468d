/*
 * Exercises picture fetching, format detection and data URL decoding, each with its refusals. The
 * fetch tests give an ImageHost an answer per path, run fetchImage through runTask, and either
 * inspect the FetchedImage or hand the URL to failureOf, which turns the thrown ImageFetchError
 * into a value to compare. A fetch is tied to an http::RequestScope that has to stay alive until
 * the result is in, since ending it aborts the fetch. The format and data URL tests need no host
 * and work from tables of bytes and strings.
 */
#include <dorvo/http/http_error.h>
#include <dorvo/http_images/image_fetch.h>
#include <dorvo/test/image_host.h>
#include <dorvo/test/run_task.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace dorvo::http_images {
namespace {

using namespace std::chrono_literals;
using test::ImageHost;
using test::runTask;

// The 5×2 size is what the data URL test expects to get back after decoding.
QString base64Png()
{
    return QString::fromLatin1(QByteArray::fromStdString(ImageHost::pngBytes(5, 2)).toBase64());
}

// Runs a fetch and returns its failure; fails the test when the fetch worked.
FetchFailure failureOf(const QString &url, std::chrono::milliseconds limit = 3s, bool allowData = true)
{
    http::RequestScope scope;
    try {
        // Only an ImageFetchError becomes a return value; another exception leaves the function
        // and fails the calling test.
        runTask(fetchImage(webImageClient(), url, limit, scope, allowData), 20s);
    } catch (const ImageFetchError &error) {
        return error.failure();
    }
    // ADD_FAILURE records the failure but does not leave the function, so a value must still be
    // returned. The value is a filler: the test has failed by then, even if its caller accepts
    // FetchFailure::connection.
    ADD_FAILURE() << "the fetch of " << url.toStdString() << " worked";
    return FetchFailure::connection;
}

TEST(ImageFetch, DecodesAWebPictureAndSendsAnImageAccept)
{
    ImageHost host;
    host.set("/chart.png", ImageHost::png(4, 3));
    http::RequestScope scope;
    const FetchedImage fetched = runTask(fetchImage(webImageClient(), host.url("/chart.png"), 3s, scope));
    EXPECT_EQ(fetched.image.size(), QSize(4, 3));
    // The fetch hands back the encoded body as it was sent, next to the decoded image.
    EXPECT_EQ(fetched.bytes.toStdString(), ImageHost::pngBytes(4, 3));
    // An ASSERT, because the next line reads element 0 and must not run on an empty list.
    ASSERT_EQ(host.requestsFor("/chart.png").size(), 1u);
    EXPECT_EQ(host.requestsFor("/chart.png")[0].header("Accept"), "image/*");
}

TEST(ImageFetch, TheBytesDecideNotTheContentType)
{
    ImageHost host;
    ImageHost::Answer mislabelled = ImageHost::png(2, 2);
    mislabelled.contentType = "text/plain";
    host.set("/mislabelled", mislabelled);
    http::RequestScope scope;
    EXPECT_EQ(runTask(fetchImage(webImageClient(), host.url("/mislabelled"), 3s, scope)).image.size(), QSize(2, 2));
}

TEST(ImageFetch, RefusedAnswersAndBytesThatAreNoPicture)
{
    ImageHost host;
    // Status and content type both promise a picture, so only the body can cause the refusal.
    host.set("/text", ImageHost::Answer{200, "image/png", "this is not a png", {}, {}, {}});
    // A decodable picture under status 500: the status has to win, or this fetch would succeed.
    host.set("/error-with-picture", [] {
        ImageHost::Answer answer = ImageHost::png();
        answer.status = 500;
        return answer;
    }());
    http::RequestScope scope;
    // Written out instead of calling failureOf, because the status carried by the error is checked
    // as well. The path was never set on the host, which answers it with 404.
    try {
        runTask(fetchImage(webImageClient(), host.url("/missing.png"), 3s, scope));
        FAIL() << "a 404 gave a picture";
    } catch (const ImageFetchError &error) {
        EXPECT_EQ(error.failure(), FetchFailure::badStatus);
        EXPECT_EQ(error.status(), 404);
    }
    EXPECT_EQ(failureOf(host.url("/text")), FetchFailure::notAnImage);
    EXPECT_EQ(failureOf(host.url("/error-with-picture")), FetchFailure::badStatus);
}

TEST(ImageFetch, OtherSchemesAreNeverOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("local.png"));
    // A real picture on the disk, so that opening the file URL would give an image and not just
    // another kind of failure.
    QImage(3, 3, QImage::Format_RGB32).save(file);
    for (const QString &url :
         {QUrl::fromLocalFile(file).toString(), QStringLiteral("qrc:/Dorvo/Shell/icon.png"), QStringLiteral("ftp://127.0.0.1/a.png"),
          QStringLiteral("local.png"), QStringLiteral("/etc/hosts"), QStringLiteral("javascript:alert(1)"),
          QStringLiteral("https:///no-host.png")}) {
        // The list also holds URLs with no scheme at all and an https URL without a host; they are
        // reported as the same failure as a foreign scheme.
        EXPECT_EQ(failureOf(url), FetchFailure::unsupportedScheme) << url.toStdString();
    }
    // A data URL is read only where the caller allows it.
    EXPECT_EQ(failureOf(QStringLiteral("data:image/png;base64,") + base64Png(), 3s, false),
              FetchFailure::unsupportedScheme);
}

TEST(ImageFetch, DataUrlsAreDecodedInPlace)
{
    http::RequestScope scope;
    const FetchedImage fetched =
        runTask(fetchImage(webImageClient(), QStringLiteral("data:image/png;base64,") + base64Png(), 3s, scope));
    EXPECT_EQ(fetched.image.size(), QSize(5, 2));
    // A well-formed data URL whose content is text fails as notAnImage, not as an unsupported
    // scheme, because failureOf allows data URLs by default. The broken base64 below ends in the
    // same failure.
    EXPECT_EQ(failureOf(QStringLiteral("data:text/plain,hello")), FetchFailure::notAnImage);
    EXPECT_EQ(failureOf(QStringLiteral("data:image/png;base64,###")), FetchFailure::notAnImage);
}

TEST(ImageFetch, AServerThatStallsRunsIntoTheLimit)
{
    ImageHost host;
    ImageHost::Answer stalled = ImageHost::png();
    stalled.delay = 30s;
    host.set("/stalled.png", stalled);
    QElapsedTimer clock;
    clock.start();
    // The limit of 700 ms is far below the 30 s the host waits before it answers, so the failure
    // must come from the limit.
    EXPECT_EQ(failureOf(host.url("/stalled.png"), 700ms), FetchFailure::timedOut);
    // The bound is loose enough for a slow machine, yet well under the 30 s delay: passing it
    // shows that the fetch did not wait for the server.
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(ImageFetch, ATrickleThatNeverFallsSilentStillEndsAtTheLimit)
{
    // Each byte comes well within the silence limit, the whole body would take 6 s: only a limit
    // on the whole transfer ends it.
    ImageHost host;
    ImageHost::Answer trickle = ImageHost::png();
    // 60 bytes at 100 ms each make the 6 s. They are no picture, so a fetch that read them to the
    // end would report notAnImage instead of timedOut.
    trickle.body = std::string(60, 'x');
    trickle.trickle = 100ms;
    host.set("/trickle.png", trickle);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureOf(host.url("/trickle.png"), 1000ms), FetchFailure::timedOut);
    // Must stay below the 6 s of the whole body, or a fetch that waited for all of it could pass.
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(ImageFetch, RedirectsAreFollowedOnlyOnTheWeb)
{
    ImageHost host;
    host.set("/real.png", ImageHost::png(6, 6));
    // The last field is the address the redirect points to.
    host.set("/moved", ImageHost::Answer{302, "text/plain", "", {}, {}, host.url("/real.png").toStdString()});
    host.set("/to-disk", ImageHost::Answer{302, "text/plain", "", {}, {}, "file:///etc/hostname"});
    http::RequestScope scope;
    EXPECT_EQ(runTask(fetchImage(webImageClient(), host.url("/moved"), 3s, scope)).image.size(), QSize(6, 6));
    const FetchFailure toDisk = failureOf(host.url("/to-disk"));
    // Either failure will do: what counts is that the redirect to a file is not followed. Reading
    // that text file would have given notAnImage instead.
    EXPECT_TRUE(toDisk == FetchFailure::badStatus || toDisk == FetchFailure::connection) << failureName(toDisk);
}

TEST(ImageFetch, TheOwnersEndAbortsTheFetchAndResumesNobody)
{
    ImageHost host;
    ImageHost::Answer stalled = ImageHost::png();
    stalled.delay = 30s;
    host.set("/slow.png", stalled);
    // Held by pointer so that the test can end the scope while the fetch is still running.
    auto scope = std::make_unique<http::RequestScope>();
    auto resumed = std::make_shared<bool>(false);
    // The task and the flag are parameters, not captures: a coroutine keeps its parameters in its
    // own frame, whereas captures live in the lambda object. The shared flag stays valid however
    // long that frame lives.
    auto watch = [](http::ScopedTask<FetchedImage> task, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
        // Success and every exception both lead to the flag, so it stays false only if the
        // coroutine is never resumed.
        try {
            co_await std::move(task);
        } catch (...) {
        }
        *flag = true;
    };
    auto running = watch(fetchImage(webImageClient(), host.url("/slow.png"), 20s, *scope), resumed);
    // Waits for the connection, so that the scope ends with a request under way and not before one
    // was made.
    ASSERT_TRUE(test::waitUntil([&] { return host.connections() > 0; }));
    scope.reset();
    // The condition never holds, so this waits the full 500 ms and gives a wrongly resumed
    // coroutine time to set the flag.
    test::waitUntil([] { return false; }, 500ms);
    EXPECT_FALSE(*resumed);
}

TEST(ImageFetch, GetWithinPassesTheAnswerOn)
{
    ImageHost host;
    // The body is no picture, which getWithin must not mind: it returns the response without
    // decoding it.
    host.set("/typed", ImageHost::Answer{200, "image/webp", "....", {}, {}, {}});
    http::RequestScope scope;
    http::RequestOptions request;
    request.baseUrl = host.url("/typed");
    const http::Response response = runTask(getWithin(webImageClient(), request, 3s, scope));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.headers.value("content-type"), QByteArray("image/webp"));
}

QByteArray encoded(const char *format, QSize size = {6, 4})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // An EXPECT, since ASSERT can only be used in functions that return void. The test goes on
    // with whatever bytes were written.
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

// A 1×1 GIF: Qt writes none.
const QByteArray kGif = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
// The XML declaration and the comment come before the svg tag, so detection has to look past both
// to find it.
const QByteArray kSvg = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- drawn by hand -->
<svg xmlns="http://www.w3.org/2000/svg" width="6" height="4"><rect width="6" height="4" fill="teal"/></svg>)";

TEST(ImageFormat, TheFirstBytesNameTheFormatAndItsHandlerReadsThePicture)
{
    // A null QImage has size 0×0, while a default QSize is -1×-1; comparing with the latter would
    // fail for each refused case.
    const QSize kNoPicture = QImage().size();
    // The format is what the signature says and the size is what decoding gives, and one can be
    // present without the other: the P3 text decodes without a named format, and the broken PNG is
    // named but does not decode.
    const struct {
        QByteArray bytes;
        const char *format;
        QSize size;
    } cases[] = {
        {encoded("png"), "png", {6, 4}},
        {encoded("jpeg"), "jpeg", {6, 4}},
        {encoded("bmp"), "bmp", {6, 4}},
        {encoded("webp"), "webp", {6, 4}},
        {encoded("tiff"), "tiff", {6, 4}},
        {encoded("ico"), "ico", {6, 4}},
        {kGif, "gif", {1, 1}},
        {kSvg, "svg", {6, 4}},
        {"\xef\xbb\xbf  \n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"3\" height=\"5\"/>", "svg", {3, 5}},
        // What the first bytes do not tell is still read by its content.
        {"P3\n2 1\n255\n255 0 0 0 0 255\n", "", {2, 1}},
        // Neither a picture nor one of its signatures.
        {"<html><body><svg/></body></html>", "", kNoPicture},
        {"hello", "", kNoPicture},
        {"", "", kNoPicture},
        // A signature followed by no picture.
        {"\x89PNG\r\n\x1a\nnot really", "png", kNoPicture},
        {"BM and then text", "bmp", kNoPicture},
    };
    for (const auto &c : cases) {
        // Percent-encoded because signatures hold unprintable bytes that would garble the failure
        // message.
        const std::string shown = c.bytes.left(12).toPercentEncoding().toStdString();
        EXPECT_EQ(imageFormatOf(c.bytes).toStdString(), c.format) << shown;
        EXPECT_EQ(decodeImage(c.bytes).size(), c.size) << shown;
        // looksLikeImage has to agree with decoding, not with the signature: "BM and then text" is
        // named bmp but does not look like an image.
        EXPECT_EQ(looksLikeImage(c.bytes), !c.size.isEmpty()) << shown;
    }
    // A named format still scales down to the size asked for.
    EXPECT_EQ(decodeImage(kSvg, QSize(3, 3)).size(), QSize(3, 2));
    EXPECT_EQ(decodeImage(encoded("png", {40, 20}), QSize(10, 10)).size(), QSize(10, 5));
}

// The image plugins mapped into this process, by file name.
QSet<QString> loadedImagePlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QSet<QString> plugins;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // The 14 skipped below is the length of "/imageformats/", and the name is cut at its first
        // dot, so a path ending in libqjpeg.so gives "libqjpeg". A library mapped in several
        // pieces is entered once, as the result is a set.
        const qsizetype at = line.indexOf("/imageformats/");
        if (at >= 0)
            plugins.insert(QString::fromLatin1(line.mid(at + 14)).section(QLatin1Char('.'), 0, 0));
    }
    return plugins;
}

TEST(ImageFormat, APictureLoadsNoImagePluginButItsOwn)
{
    // Pictures written beforehand: Qt's image writer loads every image plugin itself.
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAUAAAACAQMAAACqpIQeAAAAA1BMVEUAgIBxQSaxAAAADElEQVQI12NgYGAAAAAEAAEnNCcKAAAAAElFTkSuQmCC");
    // Tests that ran earlier in this process may have loaded plugins already, so only the
    // difference from this point on counts.
    const QSet<QString> before = loadedImagePlugins();
    EXPECT_EQ(decodeImage(png).size(), QSize(5, 2));
    EXPECT_TRUE(looksLikeImage(png));
    EXPECT_EQ(loadedImagePlugins(), before) << "a PNG loaded an image plugin";

    const QByteArray jpeg = QByteArray::fromBase64(
        "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAYEBQYFBAYGBQYHBwYIChAKCgkJChQODwwQFxQYGBcUFhYaHSUfGhsjHBYWICwgIyYnKSop"
        "GR8tMC0oMCUoKSj/2wBDAQcHBwoIChMKChMoGhYaKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgo"
        "KCj/wAARCAACAAMDASIAAhEBAxEB/8QAFQABAQAAAAAAAAAAAAAAAAAAAAf/xAAUEAEAAAAAAAAAAAAAAAAAAAAA/8QAFQEBAQAAAAAA"
        "AAAAAAAAAAAABgj/xAAUEQEAAAAAAAAAAAAAAAAAAAAA/9oADAMBAAIRAxEAPwCdABykX//Z");
    EXPECT_EQ(decodeImage(jpeg).size(), QSize(3, 2));
    const QSet<QString> added = loadedImagePlugins() - before;
    // Nothing is added when the JPEG plugin was already loaded, so an empty set is accepted too.
    EXPECT_TRUE(added.isEmpty() || added == QSet<QString>{QStringLiteral("libqjpeg")})
        << "a JPEG loaded " << QStringList(added.begin(), added.end()).join(", ").toStdString();
}

// For a case that is not valid, mediaType and bytes are not looked at.
struct DataUrlCase {
    const char *url;
    bool valid;
    const char *mediaType;
    QByteArray bytes;
};

class DataUrls : public ::testing::TestWithParam<DataUrlCase> {};

TEST_P(DataUrls, AreReadAsTheirHeaderSays)
{
    const DataUrlCase &c = GetParam();
    const std::optional<DataUrl> data = decodeDataUrl(QString::fromUtf8(c.url));
    // An ASSERT, because the lines below dereference the optional.
    ASSERT_EQ(data.has_value(), c.valid);
    if (!c.valid)
        return;
    EXPECT_EQ(data->mediaType.toStdString(), c.mediaType);
    EXPECT_EQ(data->bytes, c.bytes);
}

// The header is matched without regard to case and the media type comes back in lower case and
// without parameters; a missing one becomes text/plain. A character outside the base64 alphabet or
// a missing comma refuses the whole URL.
INSTANTIATE_TEST_SUITE_P(
    Table, DataUrls,
    ::testing::Values(DataUrlCase{"data:image/png;base64,aGk=", true, "image/png", "hi"},
                      DataUrlCase{"DATA:Image/GIF;BASE64,aGk=", true, "image/gif", "hi"},
                      DataUrlCase{"data:,a%20b", true, "text/plain", "a b"},
                      DataUrlCase{"data:text/plain;charset=utf-8,x", true, "text/plain", "x"},
                      DataUrlCase{"data:image/png;base64,a*b", false, "", ""},
                      DataUrlCase{"data:image/png;base64", false, "", ""},
                      DataUrlCase{"https://x/a.png", false, "", ""}));

}  // namespace
}  // namespace dorvo::http_images
