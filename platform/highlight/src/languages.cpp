/*
 * Holds the fixed list of language names and answers lookups in it; a name must be normalized
 * before it is looked up.
 */
#include "dorvo/highlight/languages.h"

namespace dorvo::highlight {

const QStringList &highlightedLanguages()
{
    static const QStringList languages = {
        QStringLiteral("css"),    QStringLiteral("dart"),   QStringLiteral("go"),
        QStringLiteral("html"),   QStringLiteral("java"),   QStringLiteral("javascript"),
        QStringLiteral("json"),   QStringLiteral("kotlin"), QStringLiteral("python"),
        QStringLiteral("rust"),   QStringLiteral("sql"),    QStringLiteral("swift"),
        QStringLiteral("typescript"), QStringLiteral("yaml"),
    };
    return languages;
}

QString normalizedLanguage(QStringView language)
{
    return language.trimmed().toString().toLower();
}

bool isHighlightedLanguage(QStringView language)
{
    // Compares exactly: " Python" is found only once normalizedLanguage() has made it "python".
    // Short forms such as "js" are not in the list.
    return highlightedLanguages().contains(language);
}

}  // namespace dorvo::highlight
