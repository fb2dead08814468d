// The client's engine must highlight exactly as highlight.js does in Node: the same HTML for a
// realistic snippet of every highlighted language (strings, comments, numbers, keywords,
// regular expressions, template strings, non-ASCII identifiers where the language allows them).
#include "snippets.h"

#include "dorvo/highlight/highlight_span.h"
#include "dorvo/highlight/highlighter.h"
#include "dorvo/highlight/languages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <gtest/gtest.h>

using namespace dorvo::highlight;
using namespace dorvo::highlight::test;

namespace {

struct Snippet {
    QString language;
    QString code;
};

// highlight.js in Node over the snippets: one {value} or {error} per snippet.
QJsonArray highlightInNode(const QList<Snippet> &snippets, QString *failure)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        *failure = QStringLiteral("node is not on PATH (scripts/setup installs it)");
        return {};
    }
    QJsonArray input;
    for (const Snippet &s : snippets)
        input.append(QJsonObject{{QStringLiteral("language"), s.language}, {QStringLiteral("code"), s.code}});
    QTemporaryFile file;
    if (!file.open()) {
        *failure = QStringLiteral("cannot write the snippets for node");
        return {};
    }
    file.write(QJsonDocument(input).toJson(QJsonDocument::Compact));
    file.flush();

    QProcess process;
    process.start(node, {QStringLiteral("tests/platform/highlight/hljs_reference.js"),
                         QStringLiteral("node_modules/@highlightjs/cdn-assets"), file.fileName()});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        *failure = QStringLiteral("node failed: ") + QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}

QString valueOf(const QJsonValue &entry)
{
    return entry.toObject().value(QStringLiteral("value")).toString();
}

}  // namespace

TEST(HighlightNodeReference, EveryLanguageGivesNodesHtml)
{
    QList<Snippet> snippets;
    for (const QString &language : highlightedLanguages()) {
        snippets.append({language, snippet(language)});
        ASSERT_FALSE(snippets.last().code.isEmpty()) << "no snippet for " << language.toStdString();
    }
    QString failure;
    const QJsonArray expected = highlightInNode(snippets, &failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_EQ(expected.size(), snippets.size());

    Highlighter highlighter;
    for (qsizetype i = 0; i < snippets.size(); ++i) {
        const Snippet &s = snippets[i];
        SCOPED_TRACE(s.language.toStdString());
        ASSERT_TRUE(expected[i].toObject().contains(QStringLiteral("value"))) << "node: "
            << expected[i].toObject().value(QStringLiteral("error")).toString().toStdString();
        const std::optional<HighlightResult> result = highlightAndWait(highlighter, s.language, s.code);
        ASSERT_TRUE(result.has_value()) << "no result in time";
        ASSERT_TRUE(result->ok) << result->error.toStdString();
        // Each snippet has several kinds of tokens; a grammar that failed to load gives none.
        EXPECT_GT(result->spans.size(), 10);
        EXPECT_EQ(spansToHtml(result->spans, s.code), valueOf(expected[i]));
    }
}

TEST(HighlightNodeReference, HtmlIsHighlightedAsXml)
{
    const QString code = snippet(QStringLiteral("html"));
    QString failure;
    const QJsonArray expected = highlightInNode({{QStringLiteral("xml"), code}}, &failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_EQ(expected.size(), 1);

    Highlighter highlighter;
    // The fence's name as written: trimmed and lower-cased before the lookup.
    for (const QString &language : {QStringLiteral("html"), QStringLiteral("  HTML\t")}) {
        const std::optional<HighlightResult> result = highlightAndWait(highlighter, language, code);
        ASSERT_TRUE(result.has_value());
        ASSERT_TRUE(result->ok) << result->error.toStdString();
        EXPECT_EQ(spansToHtml(result->spans, code), valueOf(expected[0])) << language.toStdString();
        // The embedded style sheet and script are highlighted in their own languages.
        const auto embedded = [&](const QString &classes) {
            return std::any_of(result->spans.begin(), result->spans.end(),
                               [&](const HighlightSpan &span) { return span.classes == classes; });
        };
        EXPECT_TRUE(embedded(QStringLiteral("language-css")));
        EXPECT_TRUE(embedded(QStringLiteral("language-javascript")));
    }
}
