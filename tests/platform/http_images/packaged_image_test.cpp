#include <dorvo/http_images/packaged_image_provider.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The QML module's plugin is imported by image_provider_test.cpp, in the same binary.

namespace dorvo::http_images {
namespace {

// The fixtures (tests/platform/http_images/fixtures) are packaged under this prefix: a 40x20
// SVG whose left half is red and right half blue, a 6x3 PNG (green left half, yellow right
// half) and a text file.
constexpr char kWideSvg[] = "http_images_test/wide.svg";
// Written as image ids, without a leading slash or ":/", because renderPackagedImage takes an id.
constexpr char kSmallPng[] = "http_images_test/small.png";

// Image.Status as numbers: Null, Ready, Loading, Error.
constexpr int kStatusReady = 1;
constexpr int kStatusError = 3;

QColor pixel(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

TEST(PackagedImageSize, FitsTheRequestedBoxKeepingTheAspectRatio)
{
    // A requested side of zero or less counts as not given, and {} is a QSize of -1×-1. With both
    // sides given the smaller factor wins: 40×20 into 10×100 allows 1/4 by width and 5 by height,
    // which gives 10×5. 400×1 at width 40 would be 0.1 pixels high and is raised to 1.
    const struct {
        const char *name;
        QSize natural;
        QSize requested;
        QSize expected;
    } cases[] = {
        {"nothing requested", {40, 20}, {}, {40, 20}},
        {"both sides zero", {40, 20}, {0, 0}, {40, 20}},
        {"a square box, enlarged", {40, 20}, {80, 80}, {80, 40}},
        {"a tall box", {40, 20}, {10, 100}, {10, 5}},
        {"only the height", {40, 20}, {0, 60}, {120, 60}},
        {"only the width, the other -1", {40, 20}, {30, -1}, {30, 15}},
        {"a side rounds up to one pixel", {400, 1}, {40, 0}, {40, 1}},
        {"no natural size: the requested box", {}, {16, 24}, {16, 24}},
        {"no natural size, one side: nothing to derive", {}, {16, 0}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(packagedImageSize(c.natural, c.requested), c.expected) << c.name;
}

TEST(PackagedImageSource, MapsResourceUrlsAndNothingElse)
{
    // Dot segments, empty segments, a host and a query are refused outright, not tidied up. One
    // and three slashes after the scheme mean the same resource.
    const struct {
        const char *resource;
        const char *expected;  // empty: refused
    } cases[] = {
        {"qrc:/Dorvo/Shell/logo.svg", "image://packaged/Dorvo/Shell/logo.svg"},
        {"qrc:///Dorvo/Shell/logo.svg", "image://packaged/Dorvo/Shell/logo.svg"},
        {"qrc:/Dorvo/Shell/a%20logo.svg", "image://packaged/Dorvo/Shell/a%20logo.svg"},
        {"file:///usr/share/pixmaps/logo.svg", ""},
        {"https://example.invalid/logo.svg", ""},
        {"assets/img/logo.svg", ""},
        {"qrc:/Dorvo/../logo.svg", ""},
        {"qrc:/Dorvo/./logo.svg", ""},
        {"qrc:/Dorvo//logo.svg", ""},
        {"qrc:/", ""},
        {"qrc://host/logo.svg", ""},
        {"qrc:/logo.svg?x=1", ""},
    };
    for (const auto &c : cases) {
        const QUrl resource(QString::fromUtf8(c.resource));
        // Compared fully encoded, since the default form of toString would show %20 as a space and
        // hide whether the encoding was kept.
        EXPECT_EQ(packagedImageSource(resource).toString(QUrl::FullyEncoded), QString::fromUtf8(c.expected))
            << c.resource;
    }
}

TEST(PackagedImageSource, IdsOutsideTheResourcesNameNoFile)
{
    // An image source can also be written by hand without packagedImageSource, so the id is
    // checked on its own. A good id only gains the ":/" prefix.
    EXPECT_EQ(resourcePathOfImageId(QStringLiteral("Dorvo/Shell/logo.svg")), QStringLiteral(":/Dorvo/Shell/logo.svg"));
    // An empty path stands for refusal. "Dorvo/" is among the refused ids because nothing follows
    // its last slash.
    for (const char *id : {"", "/etc/hosts", "../etc/hosts", "Dorvo/../../etc/hosts", "Dorvo/./logo.svg",
                           "Dorvo\\logo.svg", "Dorvo//logo.svg", "Dorvo/logo.svg?x", "Dorvo/"})
        EXPECT_TRUE(resourcePathOfImageId(QString::fromUtf8(id)).isEmpty()) << id;
}

TEST(PackagedImageRender, DrawsAnSvgAtTheRequestedSize)
{
    const struct {
        const char *name;
        QSize requested;
        QSize expected;
    } cases[] = {
        {"both sides", {80, 80}, {80, 40}},
        {"only the height", {0, 60}, {120, 60}},
        {"only the width", {20, 0}, {20, 10}},
        {"natural", {}, {40, 20}},
    };
    for (const auto &c : cases) {
        QString error;
        const QImage image = renderPackagedImage(QString::fromLatin1(kWideSvg), c.requested, &error);
        // An ASSERT, because reading pixels from a null image makes no sense; the error text says
        // why drawing failed.
        ASSERT_FALSE(image.isNull()) << c.name << ": " << error.toStdString();
        EXPECT_EQ(image.size(), c.expected) << c.name;
        // Drawn at that size, not stretched: red fills the left half, blue the right half.
        const int w = image.width();
        const int h = image.height();
        // The middle of each half: at 80×40 these are the columns 20 and 60.
        EXPECT_EQ(pixel(image, w / 4, h / 2), QColor(Qt::red)) << c.name;
        EXPECT_EQ(pixel(image, 3 * w / 4, h / 2), QColor(Qt::blue)) << c.name;
        // Next to the border between the colours: at 80×40 the columns 39 and 41. A picture drawn
        // small and then enlarged smoothly would mix red and blue here and miss the exact colours.
        EXPECT_EQ(pixel(image, w / 2 - 1, h - 1), QColor(Qt::red)) << c.name;
        EXPECT_EQ(pixel(image, w / 2 + 1, 0), QColor(Qt::blue)) << c.name;
    }
}

TEST(PackagedImageRender, ReadsAPngAtItsNaturalSizeUnlessAskedOtherwise)
{
    // The error argument can be left out, as here.
    const QImage natural = renderPackagedImage(QString::fromLatin1(kSmallPng), {});
    ASSERT_EQ(natural.size(), QSize(6, 3));
    // Opposite corners, one in each half, so a mirrored or evenly filled picture would be noticed.
    EXPECT_EQ(pixel(natural, 0, 0), QColor(Qt::green));
    EXPECT_EQ(pixel(natural, 5, 2), QColor(Qt::yellow));

    // Only the height is given: 6 is twice the natural 3, so the width doubles from 6 to 12.
    const QImage doubled = renderPackagedImage(QString::fromLatin1(kSmallPng), {0, 6});
    EXPECT_EQ(doubled.size(), QSize(12, 6));
}

TEST(PackagedImageRender, FailsForWhatIsNoPackagedPicture)
{
    // A picture on the disk, named every way an id could try to reach it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString onDisk = dir.filePath(QStringLiteral("logo.svg"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/") + QString::fromLatin1(kWideSvg), onDisk));
    // Has no leading slash, so it passes for a plain id; it would reach the file if it were
    // resolved from the root directory.
    const QString relativeToRoot = QDir::root().relativeFilePath(onDisk);
    // onDisk begins with a slash, so this is one path with enough steps up to leave the resource
    // directory, followed by the way to the file.
    const QString climbing = QStringLiteral("http_images_test/../../../../../../..") + onDisk;

    const struct {
        const char *name;
        QString id;
    } cases[] = {
        {"a missing resource", QStringLiteral("http_images_test/missing.svg")},
        {"a resource that is no picture", QStringLiteral("http_images_test/notes.txt")},
        {"an absolute disk path", onDisk},
        {"a disk path without its leading slash", relativeToRoot},
        {"a path climbing out of the resources", climbing},
        {"a file URL", QUrl::fromLocalFile(onDisk).toString()},
        {"nothing", QString()},
    };
    for (const auto &c : cases) {
        // Declared anew for each case, so that text left by an earlier failure cannot satisfy the
        // check below.
        QString error;
        EXPECT_TRUE(renderPackagedImage(c.id, {32, 32}, &error).isNull()) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

// Covers the step the other tests leave out: the engine finding the provider by itself once the
// QML names a packaged source.
class PackagedImageInQml : public ::testing::Test {
protected:
    // An Image built in QML as views build it, in an engine that was given no provider: naming a
    // packaged source brings the provider along.
    std::unique_ptr<QObject> showImage(const QString &resource, const QString &extra = {})
    {
        QQmlComponent component(&m_engine);
        // The extra text is pasted into the body of the Image as QML, which lets a test set a
        // sourceSize. The resource itself goes in as a property and needs no escaping.
        component.setData("import QtQuick\nimport Dorvo.HttpImages\n"
                          "Image { property url resource; source: PackagedImages.source(resource); " +
                              extra.toUtf8() + " }",
                          QUrl(QStringLiteral("qrc:/packaged_image_test.qml")));
        std::unique_ptr<QObject> image(
            component.createWithInitialProperties({{QStringLiteral("resource"), QUrl(resource)}}));
        EXPECT_TRUE(image) << component.errorString().toStdString();
        return image;
    }

    // Must outlive the images built with it; they are locals of the test bodies and so go first.
    QQmlEngine m_engine;
};

TEST_F(PackagedImageInQml, ShowsASvgAtItsSourceSizeAndAPngAtItsOwn)
{
    // Only the height is asked for: 64 is 3.2 times the natural 20, so the width becomes 3.2 × 40
    // = 128.
    auto svg = showImage(QStringLiteral("qrc:/http_images_test/wide.svg"), QStringLiteral("sourceSize.height: 64"));
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->property("source").toUrl(), QUrl(QStringLiteral("image://packaged/http_images_test/wide.svg")));
    // Read without waiting: a packaged picture has to be ready by the time the component has been
    // created. The missing picture below is checked in the same way.
    ASSERT_EQ(svg->property("status").toInt(), kStatusReady);
    EXPECT_EQ(svg->property("implicitWidth").toReal(), 128.0);
    EXPECT_EQ(svg->property("implicitHeight").toReal(), 64.0);

    auto png = showImage(QStringLiteral("qrc:/http_images_test/small.png"));
    ASSERT_TRUE(png);
    ASSERT_EQ(png->property("status").toInt(), kStatusReady);
    // No sourceSize was set, so the Image reports the natural size of the file.
    EXPECT_EQ(png->property("sourceSize").toSize(), QSize(6, 3));
    EXPECT_EQ(png->property("implicitWidth").toReal(), 6.0);
}

TEST_F(PackagedImageInQml, AMissingPictureEndsInError)
{
    auto missing = showImage(QStringLiteral("qrc:/http_images_test/missing.svg"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->property("status").toInt(), kStatusError);
}

TEST_F(PackagedImageInQml, APictureOutsideTheResourcesGetsNoSource)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString onDisk = dir.filePath(QStringLiteral("logo.svg"));
    // A valid picture, so the empty source below is due to the file URL alone.
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/http_images_test/wide.svg"), onDisk));
    auto image = showImage(QUrl::fromLocalFile(onDisk).toString());
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->property("source").toUrl().isEmpty());
    // Checks for "not Ready" and not for Error, because an Image with an empty source has nothing
    // to load and so nothing that could fail.
    EXPECT_NE(image->property("status").toInt(), kStatusReady);
}

}  // namespace
}  // namespace dorvo::http_images
