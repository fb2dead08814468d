/*
 * Stores request headers and builds the URL a request is sent to. Headers live in one list of name
 * and value pairs in insertion order, searched from the front with names compared regardless of
 * case. The URL joins base and path as they stand, then adds the typed parameters that encodeQuery
 * turns into text through formEncode. Path values are not encoded on that route, so a caller
 * passes them through encodePathSegment first.
 */
#include "dorvo/http/request_options.h"

#include <QUrl>

namespace dorvo::http {

namespace {

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// application/x-www-form-urlencoded: unreserved characters stay, a space becomes "+", every
// other byte of the UTF-8 text is percent-encoded. QUrlQuery would leave "+" as it is.
QString formEncode(const std::string &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    // Unsigned, because a negative char would index before the start of hex once shifted. The
    // UTF-8 bytes C3 A9 become %C3%A9.
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '*') {
            out.append(QChar(c));
        } else if (c == ' ') {
            out.append(QChar('+'));
        } else {
            out.append(QChar('%'));
            out.append(QChar(hex[c >> 4]));
            out.append(QChar(hex[c & 0x0F]));
        }
    }
    return out;
}

}  // namespace

void Headers::set(const QByteArray &name, const QByteArray &value)
{
    // Entries of that name go first, whatever their case, so exactly one remains; add skips this
    // step and keeps repeats.
    remove(name);
    m_entries.emplace_back(name, value);
}

void Headers::add(const QByteArray &name, const QByteArray &value)
{
    m_entries.emplace_back(name, value);
}

void Headers::remove(const QByteArray &name)
{
    std::erase_if(m_entries, [&](const auto &entry) { return sameName(entry.first, name); });
}

// Gives the first match. An absent header is nullopt, while one with an empty value is an empty
// array.
std::optional<QByteArray> Headers::value(const QByteArray &name) const
{
    for (const auto &[key, value] : m_entries) {
        if (sameName(key, name))
            return value;
    }
    return std::nullopt;
}

std::vector<QByteArray> Headers::values(const QByteArray &name) const
{
    std::vector<QByteArray> out;
    for (const auto &[key, value] : m_entries) {
        if (sameName(key, name))
            out.push_back(value);
    }
    return out;
}

QString encodeQuery(const Query &query)
{
    QStringList pairs;
    for (const auto &[name, value] : query) {
        const QString key = formEncode(name);
        if (const auto *text = std::get_if<std::string>(&value)) {
            pairs << key + '=' + formEncode(*text);
        } else if (const auto *number = std::get_if<std::int64_t>(&value)) {
            pairs << key + '=' + QString::number(*number);
        } else if (const auto *flag = std::get_if<bool>(&value)) {
            pairs << key + '=' + (*flag ? QStringLiteral("true") : QStringLiteral("false"));
        } else {
            // One pair per element: tag with "a" and "b c" gives tag=a&tag=b+c. An empty list adds
            // no pair.
            for (const auto &element : std::get<std::vector<std::string>>(value))
                pairs << key + '=' + formEncode(element);
        }
    }
    return pairs.join('&');
}

QString encodePathSegment(const std::string &value)
{
    // Only unreserved characters stay literal, so "/", "?", "#", "%" and ".." cannot change
    // which resource an authenticated request reaches.
    const QByteArray encoded = QByteArray::fromStdString(value).toPercentEncoding();
    QString segment = QString::fromLatin1(encoded);
    // A segment of only dots would still be read as a relative step.
    if (segment == QLatin1String(".") || segment == QLatin1String(".."))
        segment.replace(QChar('.'), QLatin1String("%2E"));
    return segment;
}

QString RequestOptions::url() const
{
    QString url = baseUrl + path;
    const QString encoded = encodeQuery(query);
    // A path that already carries a query is extended: /items?sort=name with page 2 ends in
    // &page=2. Without parameters no bare "?" is left behind.
    if (!encoded.isEmpty())
        url += (url.contains('?') ? '&' : '?') + encoded;
    return url;
}

}  // namespace dorvo::http
