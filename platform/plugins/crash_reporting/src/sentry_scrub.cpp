/*
 * Strips credentials and URL queries from text, paths and headers before they enter a report.
 * scrubText searches free text for patterns, scrubPath cuts one path or URL, and scrubHeaders
 * drops entries by name. Each returns a new value and leaves its input alone.
 */
#include <dorvo/plugins/sentry_client.h>

#include <QRegularExpression>
#include <QSet>

namespace dorvo::plugins {

QString scrubText(const QString &text)
{
    // Query strings carry tokens and personal data far more often than paths do.
    static const QRegularExpression urlQuery(QStringLiteral(R"(([a-zA-Z][a-zA-Z0-9+.-]*://[^\s?#"'<>]*)[?#][^\s"'<>]*)"));
    static const QRegularExpression bearer(QStringLiteral(R"(\b(Bearer)\s+[A-Za-z0-9._~+/=-]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // "Basic" alone is an ordinary word; only an Authorization value is a credential.
    static const QRegularExpression basic(QStringLiteral(R"(\b(Authorization\s*[:=]\s*Basic)\s+[A-Za-z0-9+/=]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString result = text;
    // "\\1" puts back the captured part, so an address loses its query or fragment but keeps its
    // path. Likewise "Bearer abc" becomes "Bearer [Filtered]".
    result.replace(urlQuery, QStringLiteral("\\1"));
    result.replace(bearer, QStringLiteral("\\1 [Filtered]"));
    result.replace(basic, QStringLiteral("\\1 [Filtered]"));
    return result;
}

QString scrubPath(const QString &pathOrUrl)
{
    // Cuts at whichever mark comes first and needs no scheme: "/a?b#c" becomes "/a".
    const qsizetype cut = pathOrUrl.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    return cut < 0 ? pathOrUrl : pathOrUrl.left(cut);
}

QMap<QString, QString> scrubHeaders(const QMap<QString, QString> &headers)
{
    static const QSet<QString> secret = {QStringLiteral("authorization"), QStringLiteral("proxy-authorization"),
                                         QStringLiteral("cookie"), QStringLiteral("set-cookie")};
    QMap<QString, QString> kept;
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        // HTTP header names ignore case, so "Cookie" must match "cookie" here.
        if (!secret.contains(it.key().toLower()))
            kept.insert(it.key(), it.value());
    }
    return kept;
}

}  // namespace dorvo::plugins
