/*
 * Applies four patterns in turn to a copy of the text; they are compiled once, at the first call.
 */
#include "dorvo/shell/log_redaction.h"

#include <QRegularExpression>

namespace dorvo::shell {

QString redactForLog(const QString &text)
{
    static const QRegularExpression urlQuery(QStringLiteral(R"((https?://[^\s?#"'<>]*)[?#][^\s"'<>]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bearer(QStringLiteral(R"((\bBearer\s+)[A-Za-z0-9\-._~+/]+=*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The name and separator are kept and the value replaced: "password=abc&x=1" becomes
    // "password=****&x=1".
    static const QRegularExpression secretPair(
        QStringLiteral(R"(\b((?:access_|refresh_|id_)?token|client_secret|password|code_verifier)(\s*"?\s*[=:]\s*"?)[^\s&",;]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression jwt(QStringLiteral(R"(\beyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]*)"));

    QString out = text;
    out.replace(urlQuery, QStringLiteral("\\1"));
    // This must run before the pair rule: in "token: Bearer abc" that rule would replace only the
    // word "Bearer", leaving "abc" without the prefix this pattern needs.
    out.replace(bearer, QStringLiteral("\\1****"));
    out.replace(secretPair, QStringLiteral("\\1\\2****"));
    out.replace(jwt, QStringLiteral("****"));
    return out;
}

}  // namespace dorvo::shell
