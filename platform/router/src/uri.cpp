/*
 * Splits a location into scheme, authority, path, query and fragment and puts it together again.
 * The parts stay encoded as written and are decoded only when read, so toString() returns a parsed
 * text unchanged and an encoded slash does not split a path segment. The free functions encode and
 * decode single components and build locations from them.
 */
#include "dorvo/router/uri.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

namespace dorvo::router {

namespace {

bool isSchemeStart(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool isSchemeChar(QChar c)
{
    return isSchemeStart(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// The length of a leading "scheme:", or 0 when the text starts with a path (a colon after a
// slash, "?" or "#" belongs to the path or query).
qsizetype schemeLength(const QString &text)
{
    if (text.isEmpty() || !isSchemeStart(text.front()))
        return 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u':')
            return i;
        if (!isSchemeChar(c))
            return 0;
    }
    return 0;
}

bool isHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

bool escapesAreWellFormed(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'%')
            continue;
        // Both digits must lie inside the text, so a "%4" at the end is malformed.
        if (i + 2 >= text.size() || !isHex(text.at(i + 1)) || !isHex(text.at(i + 2)))
            return false;
        i += 2;
    }
    return true;
}

}  // namespace

std::optional<Uri> Uri::parse(const QString &text)
{
    Uri uri;
    QString rest = text;
    if (const qsizetype length = schemeLength(rest); length > 0) {
        uri.m_scheme = rest.left(length);
        // The length does not count the colon: "app:/home" gives 3, and the rest starts at index
        // 4.
        rest = rest.mid(length + 1);
    }
    // The fragment is cut off first because a "?" after "#" belongs to it: "/a#b?c" has no query.
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0) {
        uri.m_fragment = rest.mid(hash + 1);
        uri.m_hasFragment = true;
        rest.truncate(hash);
    }
    // Cut before the authority is read, or in "//host?x=/a" the slash of the query would end the
    // host.
    if (const qsizetype question = rest.indexOf(u'?'); question >= 0) {
        uri.m_query = rest.mid(question + 1);
        uri.m_hasQuery = true;
        rest.truncate(question);
    }
    if (rest.startsWith(QLatin1String("//"))) {
        const qsizetype slash = rest.indexOf(u'/', 2);
        // A length of -1 takes everything up to the end. "//host/a" gives the authority "host" and
        // the path "/a"; "//host" leaves the path empty.
        uri.m_authority = rest.mid(2, slash < 0 ? -1 : slash - 2);
        uri.m_hasAuthority = true;
        rest = slash < 0 ? QString() : rest.mid(slash);
    }
    uri.m_path = rest;
    if (!escapesAreWellFormed(uri.m_path) || !escapesAreWellFormed(uri.m_query)
        || !escapesAreWellFormed(uri.m_authority))
        return std::nullopt;
    return uri;
}

QString Uri::host() const
{
    // Without an "@" the search gives -1, so the text is taken from index 0. "user@host:80" gives
    // "host", and "[::1]:80" gives "[::1]".
    QString host = m_authority.mid(m_authority.lastIndexOf(u'@') + 1);
    // A port follows the last colon, unless that colon is inside an IPv6 literal.
    if (const qsizetype colon = host.lastIndexOf(u':'); colon >= 0 && colon > host.lastIndexOf(u']'))
        host.truncate(colon);
    return host;
}

QList<QueryItem> Uri::queryItems() const
{
    QList<QueryItem> items;
    if (m_query.isEmpty())
        return items;
    const QStringList pairs = m_query.split(u'&', Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        // Only the first "=" separates: "a=b=c" gives a the value "b=c". A pair without "="
        // becomes a key with an empty value.
        const qsizetype equals = pair.indexOf(u'=');
        const QString key = equals < 0 ? pair : pair.left(equals);
        const QString value = equals < 0 ? QString() : pair.mid(equals + 1);
        // parse() checked every escape, so decoding cannot fail here.
        items.append({decodeComponent(key, true).value_or(key), decodeComponent(value, true).value_or(value)});
    }
    return items;
}

// The first item wins when a key repeats. A key without a value gives an empty string, a key that
// is absent gives nullopt.
std::optional<QString> Uri::queryValue(const QString &key) const
{
    for (const auto &[name, value] : queryItems()) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

QString Uri::toString() const
{
    QString text;
    if (!m_scheme.isEmpty())
        text += m_scheme + u':';
    if (m_hasAuthority)
        text += QLatin1String("//") + m_authority;
    text += m_path;
    // The flag, not the text, decides, so "/a?" keeps its question mark.
    if (m_hasQuery)
        text += u'?' + m_query;
    if (m_hasFragment)
        text += u'#' + m_fragment;
    return text;
}

QString encodeComponent(const QString &text)
{
    // The listed characters stay as they are, along with the unreserved ones. A slash becomes
    // "%2F", so a value cannot add path segments.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

QString encodeQueryComponent(const QString &text)
{
    // QUrl keeps "~" along with the other unreserved characters; a space becomes "%20" first.
    QByteArray encoded = QUrl::toPercentEncoding(text);
    // A plus sign in the text is "%2B" by now, so each "+" written here stands for a space: "a+b
    // c" gives "a%2Bb+c".
    encoded.replace("%20", "+");
    return QString::fromLatin1(encoded);
}

std::optional<QString> decodeComponent(const QString &text, bool plusIsSpace)
{
    if (!escapesAreWellFormed(text))
        return std::nullopt;
    QByteArray bytes = text.toUtf8();
    // Must come before the percent decoding, or an encoded plus would turn into a space too:
    // "a+b%2Bc" gives "a b+c".
    if (plusIsSpace)
        bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

QString buildLocation(const QString &path, const QList<QueryParam> &query)
{
    QStringList pairs;
    for (const QueryParam &param : query) {
        // A parameter without a value is left out, while an empty string is kept as "key=".
        if (param.value)
            pairs.append(encodeQueryComponent(param.key) + u'=' + encodeQueryComponent(*param.value));
    }
    return pairs.isEmpty() ? path : path + u'?' + pairs.join(u'&');
}

QString fillPath(const QString &pattern, const QList<std::pair<QString, QString>> &values)
{
    QStringList segments = pattern.split(u'/');
    for (QString &segment : segments) {
        if (!segment.startsWith(u':'))
            continue;
        const QString name = segment.mid(1);
        // The first pair with the name is used, and a placeholder without one stays in place.
        // "/users/:id" with id = "a/b" gives "/users/a%2Fb".
        for (const auto &[key, value] : values) {
            if (key == name) {
                segment = encodeComponent(value);
                break;
            }
        }
    }
    return segments.join(u'/');
}

}  // namespace dorvo::router
