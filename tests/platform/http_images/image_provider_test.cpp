/*
 * Loads web pictures through a real QML Image and checks the status it ends in. The fixture
 * installs the provider on its own engine with a limit of 1500 ms; showImage then builds an Image
 * whose source comes from HttpImages.source, and settledStatus waits until it has stopped loading.
 * Answers have to be set on the ImageHost before the Image is created, because its source is bound
 * at creation. The last test checks the source URL alone, without an engine.
 */
#include <dorvo/http_images/http_image_provider.h>
#include <dorvo/test/image_host.h>
#include <dorvo/test/run_task.h>

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

// Links the static QML plugin into the binary; without it the import of Dorvo.HttpImages in
// showImage could not be resolved.
Q_IMPORT_QML_PLUGIN(Dorvo_HttpImagesPlugin)

namespace dorvo::http_images {
namespace {

using namespace std::chrono_literals;
using test::ImageHost;

// Image.Status as numbers: Null, Ready, Loading, Error.
constexpr int kReady = 1;
constexpr int kLoading = 2;
constexpr int kError = 3;

class ImageProvider : public ::testing::Test {
protected:
    void SetUp() override { installHttpImageProvider(m_engine, webImageClient(), 1500ms); }

    // An Image whose source is the provider's source for `url`, built in QML as views build it.
    std::unique_ptr<QObject> showImage(const QString &url)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Dorvo.HttpImages\n"
                          "Image { property string webUrl; source: HttpImages.source(webUrl) }",
                          QUrl(QStringLiteral("qrc:/image_provider_test.qml")));
        // The URL goes in as an initial property and not as QML text, so quotes, percent signs and
        // non-ASCII letters in it need no escaping.
        std::unique_ptr<QObject> image(component.createWithInitialProperties({{QStringLiteral("webUrl"), url}}));
        // Only records the failure; the callers ASSERT on the returned pointer before they use it.
        EXPECT_TRUE(image) << component.errorString().toStdString();
        return image;
    }

    // The status the image settles in (Ready or Error), or Loading when it never settles.
    static int settledStatus(QObject *image)
    {
        // Null also ends the wait, as it is not Loading. The 10 s lie well above the provider's
        // limit of 1500 ms, so a stalled fetch has time to turn into Error.
        test::waitUntil([image] { return image->property("status").toInt() != kLoading; }, 10s);
        return image->property("status").toInt();
    }

    // Outlives the images: they are locals of the test bodies, which are destroyed before the
    // fixture is.
    QQmlEngine m_engine;
};

TEST_F(ImageProvider, ShowsAPictureFromTheWebAtItsOwnSize)
{
    ImageHost host;
    host.set("/chart.png", ImageHost::png(7, 5));
    auto image = showImage(host.url("/chart.png"));
    ASSERT_TRUE(image);
    ASSERT_EQ(settledStatus(image.get()), kReady);
    EXPECT_EQ(image->property("sourceSize").toSize(), QSize(7, 5));
}

TEST_F(ImageProvider, TheUrlReachesTheServerUnchanged)
{
    ImageHost host;
    host.set("/a dir/chart ü.png", ImageHost::png(2, 2));
    // The path is registered in decoded form but requested encoded. The %2F and %25 in the query
    // would show a URL that was decoded on its way through the image id and not restored.
    const std::string target = "/a%20dir/chart%20%C3%BC.png?size=big&token=a%2Fb%25c";
    auto image = showImage(host.url(target));
    ASSERT_TRUE(image);
    ASSERT_EQ(settledStatus(image.get()), kReady);
    ASSERT_EQ(host.requests().size(), 1u);
    EXPECT_EQ(host.requests()[0].target, target);
    // The path of the source starts with a slash, which is not part of the id; mid(1) drops it
    // before the id is turned back into the URL.
    EXPECT_EQ(urlOfImageId(httpImageSource(QStringLiteral("https://x.test/a?b=1#c")).path().mid(1)),
              QStringLiteral("https://x.test/a?b=1#c"));
}

TEST_F(ImageProvider, FailsForRefusedAnswersAndBytesThatAreNoPicture)
{
    ImageHost host;
    // Answers with 200, so this case fails on its content while the unset path fails on its
    // status.
    host.set("/page", ImageHost::Answer{200, "text/html", "<html>no picture</html>", {}, {}, {}});
    for (const std::string path : {"/missing.png", "/page"}) {
        auto image = showImage(host.url(path));
        ASSERT_TRUE(image);
        EXPECT_EQ(settledStatus(image.get()), kError) << path;
    }
}

TEST_F(ImageProvider, NeverReadsALocalFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("secret.png"));
    // The picture is valid, so an Error cannot be put down to a missing or unreadable file.
    ASSERT_TRUE(QImage(3, 3, QImage::Format_RGB32).save(file));
    for (const QString &url : {QUrl::fromLocalFile(file).toString(), file, QStringLiteral("qrc:/image_provider_test.qml")}) {
        auto image = showImage(url);
        ASSERT_TRUE(image);
        EXPECT_EQ(settledStatus(image.get()), kError) << url.toStdString();
    }
}

TEST_F(ImageProvider, AStalledServerEndsInAnErrorWithinTheLimit)
{
    ImageHost host;
    ImageHost::Answer stalled = ImageHost::png();
    stalled.delay = 60s;
    host.set("/stalled.png", stalled);
    QElapsedTimer clock;
    clock.start();
    auto image = showImage(host.url("/stalled.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(settledStatus(image.get()), kError);
    // Well above the 1500 ms limit, yet far below the server's 60 s and below the 10 s that
    // settledStatus would wait.
    EXPECT_LT(clock.elapsed(), 8000);
}

TEST_F(ImageProvider, ShowsAPictureOfADataUrl)
{
    const QByteArray png = QByteArray::fromStdString(ImageHost::pngBytes(3, 8)).toBase64();
    auto image = showImage(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png));
    ASSERT_TRUE(image);
    ASSERT_EQ(settledStatus(image.get()), kReady);
    EXPECT_EQ(image->property("sourceSize").toSize(), QSize(3, 8));
}

TEST_F(ImageProvider, AnImageThatGoesWhileLoadingLetsGoOfItsRequest)
{
    ImageHost host;
    ImageHost::Answer stalled = ImageHost::png();
    stalled.delay = 60s;
    host.set("/slow.png", stalled);
    auto image = showImage(host.url("/slow.png"));
    ASSERT_TRUE(image);
    // Makes sure that the request is under way when the Image is destroyed; otherwise there might
    // be nothing to cancel.
    ASSERT_TRUE(test::waitUntil([&] { return host.connections() > 0; }));
    image.reset();
    // The engine cancels the response; the response then ends and is deleted without a crash,
    // and a new picture still loads.
    test::waitUntil([] { return false; }, 300ms);
    host.set("/after.png", ImageHost::png(2, 3));
    auto next = showImage(host.url("/after.png"));
    ASSERT_TRUE(next);
    EXPECT_EQ(settledStatus(next.get()), kReady);
}

TEST(HttpImageSource, EncodesTheWholeUrlIntoTheImageId)
{
    // No URL gives an empty source, not an image source with an empty id.
    EXPECT_EQ(httpImageSource(QString()), QUrl());
    const QUrl source = httpImageSource(QStringLiteral("https://x.test/p?q=1&r=%20#f"));
    EXPECT_EQ(source.scheme(), QStringLiteral("image"));
    EXPECT_EQ(source.host(), QLatin1String(kHttpImageProviderId));
    // The question mark and hash of the web address must be encoded into the path, or part of the
    // address would be split off from the id.
    EXPECT_FALSE(source.hasQuery());
    EXPECT_FALSE(source.hasFragment());
}

}  // namespace
}  // namespace dorvo::http_images
