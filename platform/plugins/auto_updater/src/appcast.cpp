/*
 * Reads a release feed into items and orders those items by version. The parser walks the XML
 * forward once, and each branch has to consume its element up to the end tag, or the enclosing
 * loop would stop too early. An XML error anywhere discards all the items, so callers get either
 * the whole feed or an error text. The comparisons build on one numeric comparison of dotted
 * versions and look at build numbers only to break a tie.
 */
#include <dorvo/plugins/appcast.h>

#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QXmlStreamReader>

namespace dorvo::plugins {

namespace {

const QString kSparkleNamespace = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

struct VersionPart {
    qint64 number = 0;
    QString suffix;
};

// Splits at the first character that is not a digit: "0b1" gives 0 and "b1", "12" gives 12 and no
// suffix, and "beta" gives 0 and "beta".
VersionPart splitPart(const QString &part)
{
    qsizetype digits = 0;
    while (digits < part.size() && part.at(digits).isDigit())
        ++digits;
    return {part.left(digits).toLongLong(), part.mid(digits)};
}

// Release notes are often HTML; the dialog shows them as plain text, so no remote markup runs.
QString plainText(const QString &text)
{
    // Text without a tag skips the HTML conversion, which would collapse its line breaks into
    // spaces.
    if (!text.contains(u'<'))
        return text.trimmed();
    return QTextDocumentFragment::fromHtml(text).toPlainText().trimmed();
}

// Fills only what is still empty, so a version element read earlier keeps its value, and with
// several enclosures the first usable url stays.
void readEnclosure(const QXmlStreamAttributes &attributes, AppcastItem &item)
{
    if (item.version.isEmpty())
        item.version = attributes.value(kSparkleNamespace, QStringLiteral("version")).toString().trimmed();
    if (item.shortVersion.isEmpty())
        item.shortVersion = attributes.value(kSparkleNamespace, QStringLiteral("shortVersionString")).toString().trimmed();
    if (!item.downloadPage.isValid() || item.downloadPage.isEmpty())
        item.downloadPage = QUrl(attributes.value(QStringLiteral("url")).toString().trimmed());
}

AppcastItem readItem(QXmlStreamReader &xml)
{
    AppcastItem item;
    // Held apart until the loop ends, so that the link wins over an enclosure's url whichever of
    // the two comes first in the item.
    QUrl link;
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        const bool sparkle = xml.namespaceUri() == kSparkleNamespace;
        if (sparkle && name == u"version") {
            item.version = xml.readElementText().trimmed();
        } else if (sparkle && name == u"shortVersionString") {
            item.shortVersion = xml.readElementText().trimmed();
        } else if (sparkle && name == u"releaseNotesLink") {
            item.releaseNotesLink = QUrl(xml.readElementText().trimmed());
        } else if (!sparkle && name == u"title") {
            item.title = xml.readElementText().trimmed();
        } else if (!sparkle && name == u"description") {
            // HTML in the description must be escaped or inside CDATA: readElementText() raises an
            // error on a child element, and parseAppcast() then rejects the feed.
            item.releaseNotes = plainText(xml.readElementText());
        } else if (!sparkle && name == u"link") {
            link = QUrl(xml.readElementText().trimmed());
        } else if (!sparkle && name == u"enclosure") {
            // Attributes first: the element may still hold children to skip.
            const QXmlStreamAttributes attributes = xml.attributes();
            xml.skipCurrentElement();
            readEnclosure(attributes, item);
        } else {
            xml.skipCurrentElement();
        }
    }
    if (link.isValid() && !link.isEmpty())
        item.downloadPage = link;
    return item;
}

}  // namespace

AppcastParseResult parseAppcast(const QByteArray &document)
{
    AppcastParseResult result;
    QXmlStreamReader xml(document);
    // An empty or broken document fails here with the reader's own message; well-formed XML with
    // another root element gets the fixed text.
    if (!xml.readNextStartElement() || xml.name() != u"rss") {
        result.error = xml.hasError() ? xml.errorString() : QStringLiteral("The update feed is not an RSS document");
        return result;
    }
    while (xml.readNextStartElement()) {
        if (xml.name() != u"channel") {
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            if (xml.name() == u"item") {
                AppcastItem item = readItem(xml);
                // An item that names neither version cannot be compared with the others, so it is
                // dropped without an error.
                if (!item.version.isEmpty() || !item.shortVersion.isEmpty())
                    result.items.append(item);
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    // The reading loops also end on an error, for example in a truncated feed. The items read so
    // far are dropped, so that a partial list is not taken for the whole feed.
    if (xml.hasError()) {
        result.items.clear();
        result.error = QStringLiteral("The update feed is not valid XML: %1").arg(xml.errorString());
    }
    return result;
}

int compareVersions(const QString &a, const QString &b)
{
    // A hyphen or plus sign also starts a new part: "1.2.0+45" is read as 1, 2, 0, 45 and so ranks
    // above "1.2.0".
    static const QRegularExpression separators(QStringLiteral("[.\\-+_]"));
    const QStringList left = a.trimmed().split(separators, Qt::SkipEmptyParts);
    const QStringList right = b.trimmed().split(separators, Qt::SkipEmptyParts);
    const qsizetype count = qMax(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        // The shorter version is padded with plain zeros, which makes "1.0" equal to "1.0.0". In
        // "1.0-beta" the third part is 0 with suffix "beta" and meets a padded plain 0, so it
        // ranks below "1.0".
        const VersionPart l = i < left.size() ? splitPart(left.at(i)) : VersionPart{};
        const VersionPart r = i < right.size() ? splitPart(right.at(i)) : VersionPart{};
        if (l.number != r.number)
            return l.number < r.number ? -1 : 1;
        if (l.suffix != r.suffix) {
            if (l.suffix.isEmpty())
                return 1;
            if (r.suffix.isEmpty())
                return -1;
            return QString::compare(l.suffix, r.suffix, Qt::CaseInsensitive) < 0 ? -1 : 1;
        }
    }
    return 0;
}

namespace {

// An item without a short version names its version in sparkle:version alone.
int compareItems(const AppcastItem &a, const AppcastItem &b)
{
    if (const int byVersion = compareVersions(a.displayVersion(), b.displayVersion()))
        return byVersion;
    // Here the shown versions are equal. If one item has only sparkle:version, say "1.4.0", and
    // the other has build "312", comparing those two fields would set a version against a build
    // number, so they count as equal.
    if (a.shortVersion.isEmpty() || b.shortVersion.isEmpty())
        return 0;
    return compareVersions(a.version, b.version);
}

}  // namespace

bool isNewerThan(const AppcastItem &item, const QString &currentVersion, const QString &currentBuild)
{
    // The running build is put in the form of an item so that the same order applies. With 1.4.0
    // build 312 running, 1.4.0 build 313 is newer, and 1.3.9 is not, whatever its build.
    AppcastItem running;
    running.shortVersion = currentVersion;
    running.version = currentBuild;
    if (item.shortVersion.isEmpty())
        return compareVersions(item.version, currentVersion) > 0;
    return compareItems(item, running) > 0;
}

const AppcastItem *newestItem(const QList<AppcastItem> &items)
{
    // The result points into the caller's list and is valid only while that list lives unchanged.
    // Among equal items the first one is kept, as only a strictly newer item replaces it.
    const AppcastItem *newest = nullptr;
    for (const AppcastItem &item : items) {
        if (!newest || compareItems(item, *newest) > 0)
            newest = &item;
    }
    return newest;
}

bool isOpenableLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"https" || scheme == u"http");
}

}  // namespace dorvo::plugins
