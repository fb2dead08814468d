#include "test_sources.h"

#include <dorvo/chat/answer/text/answer_rendering.h>
#include <dorvo/chat/answer/text/normalize_answer_markdown.h>

#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>

namespace dorvo::chat {
namespace {

// Renders `content` as the answer view does, with chips written as "<title>" of their source.
class RenderedAnswer {
public:
    explicit RenderedAnswer(std::vector<api::ChatMessageDto> history)
        : m_history(std::move(history))
    {
        markdown::AnswerBuilders builders = markdown::defaultAnswerBuilders({});
        builders.citationTag = citationTagBuilder(
            [this] { return threadSourcesOf(m_history); },
            [](QTextCursor &cursor, const AnswerSource &source, std::int64_t number, const QTextCharFormat &) {
                const std::string title = source.get<api::ChatStreamSourceWebsiteDto>().website().title();
                cursor.insertText(QStringLiteral("<%1:%2>").arg(number).arg(QString::fromStdString(title)));
            });
        m_answer = std::make_unique<markdown::AnswerDocument>(&m_document, builders, markdown::AnswerStyle{},
                                                              answerParseOptions());
    }

    QString render(const QString &content)
    {
        m_answer->render(normalizeAnswerMarkdown(content));
        return m_document.toPlainText();
    }

    QTextDocument &document() { return m_document; }

private:
    std::vector<api::ChatMessageDto> m_history;
    QTextDocument m_document;
    std::unique_ptr<markdown::AnswerDocument> m_answer;
};

TEST(AnswerRendering, TagsBecomeChipsOfTheThreadsSources)
{
    const std::vector<api::ChatMessageDto> history{question(), answerWithSources({website(1, "first"), website(2, "second")}), question(),
                                                   answerWithSources({website(1, "later-one")})};
    RenderedAnswer rendered(history);
    // Both answers cite 1: the chip refers to the first source with index 1 in the thread.
    EXPECT_EQ(rendered.render(QStringLiteral("Second answer [1] and [2].")).toStdString(), "Second answer <1:first> and <2:second>.");
    // A tag that matches no source of the thread disappears.
    EXPECT_EQ(rendered.render(QStringLiteral("Unknown [7] tag.")).toStdString(), "Unknown  tag.");
    // Everything from "【" up to the tag is replaced by the chip.
    EXPECT_EQ(rendered.render(QStringLiteral("Fact 【Quelle: Handbuch, S. 3 [2]】.")).toStdString(), "Fact <2:second>】.");
    // Also when the prefix has formatting, code or a link in it; but only on the tag's own line.
    EXPECT_EQ(rendered.render(QStringLiteral("Fact 【**Quelle**: *Handbuch* [2]】.")).toStdString(), "Fact <2:second>】.");
    EXPECT_EQ(rendered.render(QStringLiteral("【`[1]` and [a link](https://a.test) [2] then [1]")).toStdString(),
              "<2:second> then <1:first>");
    EXPECT_EQ(rendered.render(QStringLiteral("【a **b**\n[1]")).toStdString(), "【a b <1:first>");
    // Tags inside code stay as written.
    EXPECT_EQ(rendered.render(QStringLiteral("Code `[1]` and\n\n```\nx = [2]\n```")).toStdString(), "Code [1] and\n\nx = [2]\n");
    EXPECT_EQ(rendered.render(QStringLiteral("No sources yet [1]")).toStdString(), "No sources yet <1:first>");
    RenderedAnswer newChat({});
    EXPECT_EQ(newChat.render(QStringLiteral("No sources yet [1]")).toStdString(), "No sources yet ");
}

TEST(AnswerRendering, StreamedNormalisedAnswerEqualsARenderFromScratch)
{
    const QString content = QStringLiteral(
        "Intro [1] with a [titled link](https://a.test \"Title\").\n"
        "[one](https://one.test)\n[two](https://two.test)\n[two and words](https://two.test) here\n\n"
        "- item 【Quelle [2]】\n- item $x$ costs $5\n\n[ref link][R]\n\n[r]: https://r.test\n\n| a | b |\n|---|---|\n| [1] | `[2]` |\n");
    const std::vector<api::ChatMessageDto> history{answerWithSources({website(1, "first"), website(2, "second")})};
    RenderedAnswer streamed(history);
    for (qsizetype n = 0; n <= content.size(); n += 3) {
        streamed.render(content.left(n));
        RenderedAnswer scratch(history);
        scratch.render(content.left(n));
        ASSERT_EQ(markdown::dumpDocument(streamed.document()).toStdString(),
                  markdown::dumpDocument(scratch.document()).toStdString())
            << "prefix of " << n << " characters";
    }
}

}  // namespace
}  // namespace dorvo::chat
