/*
 * Draws whole Markdown blocks from one seeded generator until the text is long enough, then cuts
 * it to the exact length. Because the draws don't depend on the requested length, a shorter answer
 * is the beginning of a longer one with the same seed and image base. Adding, removing or
 * reordering a draw changes the text that follows it for each seed.
 */
#pragma once
// Seeded answers of every block kind an assistant writes (headings, lists, code, tables, quotes,
// formulas, images, emphasis, code spans, links and citation tags), for the answer benchmarks.

#include <QString>
#include <QStringList>

#include <random>

namespace dorvo::bench {

/// An answer of `size` characters from `seed`; its pictures are `imageBase` followed by "0.png"
/// to "9.png".
inline QString answerOf(qsizetype size, unsigned seed, const QString &imageBase = QStringLiteral("https://img.test/"))
{
    std::mt19937 random(seed);
    // Gives 0 to n - 1; n must be above zero, since it is the divisor.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const QStringList words = {QStringLiteral("pricing"), QStringLiteral("seats"), QStringLiteral("report"),
                               QStringLiteral("the"),     QStringLiteral("billing"), QStringLiteral("plan"),
                               QStringLiteral("quarterly"), QStringLiteral("and"),  QStringLiteral("team")};
    const auto sentence = [&] {
        QString text;
        const int n = 8 + pick(12);
        for (int i = 0; i < n; ++i) {
            // Kinds 0 to 4 are one draw in twenty each; 5 to 19, three in four, give a plain word.
            const int kind = pick(20);
            text += kind == 0 ? QStringLiteral("**bold words**") : kind == 1 ? QStringLiteral("`code`")
                  : kind == 2 ? QStringLiteral("[a link](https://example.test/%1)").arg(pick(100))
                  : kind == 3 ? QStringLiteral("[%1]").arg(1 + pick(3)) : kind == 4 ? QStringLiteral("$x_%1^2$").arg(pick(9))
                              : words[pick(words.size())];
            text += QLatin1Char(' ');
        }
        return text.trimmed() + QLatin1Char('.');
    };
    QString answer;
    while (answer.size() < size) {
        switch (pick(9)) {
        case 0: answer += QStringLiteral("## Heading %1\n\n").arg(pick(50)); break;
        case 1:
            for (int i = 0; i < 3; ++i)
                answer += QStringLiteral("- ") + sentence() + QLatin1Char('\n');
            answer += QLatin1Char('\n');
            break;
        case 2:
            // One arg() fills every %1, so a draw of 7 defines f7, multiplies by 7 and calls
            // f7(2).
            answer += QStringLiteral("```python\ndef f%1(x):\n    return x * %1\n\nprint(f%1(2))\n```\n\n").arg(pick(1000));
            break;
        case 3: answer += QStringLiteral("| a | b |\n|---|---|\n| %1 | %2 |\n| c | d |\n\n").arg(pick(9)).arg(pick(9)); break;
        case 4: answer += QStringLiteral("> ") + sentence() + QStringLiteral("\n\n"); break;
        case 5: answer += QStringLiteral("$$\n\\sum_{k=1}^{%1} k^2\n$$\n\n").arg(1 + pick(20)); break;
        case 6: answer += QStringLiteral("![chart](%1%2.png)\n\n").arg(imageBase).arg(pick(10)); break;
        default: answer += sentence() + QLatin1Char(' ') + sentence() + QStringLiteral("\n\n"); break;
        }
    }
    // The cut can fall inside a block, so an answer may end in an unclosed code fence or half a
    // table.
    return answer.left(size);
}

}  // namespace dorvo::bench
