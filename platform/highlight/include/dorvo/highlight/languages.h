#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace dorvo::highlight {

/// The languages whose code blocks are highlighted, by the names written after a fence.
const QStringList &highlightedLanguages();

/// A fence's language as the highlighter looks it up: without surrounding white space, in lower case.
QString normalizedLanguage(QStringView language);

/// Whether `language` (already normalized) is one of the highlighted languages.
bool isHighlightedLanguage(QStringView language);

}  // namespace dorvo::highlight
