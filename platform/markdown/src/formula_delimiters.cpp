/*
 * Decides which single dollar signs in UTF-8 source can delimit inline formulas and which are left
 * over as plain text. collectSingleDollars gathers candidate offsets, possibly over several
 * ranges, and pairFormulaDelimiters then matches them from left to right using the open and close
 * tests.
 */
#include "formula_delimiters.h"

#include <QString>

#include <algorithm>

namespace dorvo::markdown {

bool isSpaceAt(SourceBytes source, std::size_t offset)
{
    // The end of the source counts as space, so a final dollar cannot open a formula.
    if (offset >= source.size)
        return true;
    // Four bytes hold the longest UTF-8 sequence; only the first decoded character matters.
    const QString c = QString::fromUtf8(source.data + offset, static_cast<qsizetype>(std::min<std::size_t>(4, source.size - offset)));
    return c.isEmpty() || c.at(0).isSpace();
}

bool isSpaceBefore(SourceBytes source, std::size_t offset)
{
    if (offset == 0)
        return true;
    std::size_t start = offset - 1;
    // Steps back over continuation bytes to the start of the character: a no-break space, C2 A0,
    // is decoded from C2.
    while (start > 0 && (static_cast<unsigned char>(source.data[start]) & 0xC0) == 0x80)
        --start;
    const QString c = QString::fromUtf8(source.data + start, static_cast<qsizetype>(offset - start));
    return c.isEmpty() || c.at(0).isSpace();
}

bool canOpenFormula(SourceBytes source, std::size_t dollar)
{
    return !isSpaceAt(source, dollar + 1);
}

// The digit test keeps prices apart: in "$5-$10" the second dollar cannot close.
bool canCloseFormula(SourceBytes source, std::size_t dollar)
{
    const bool digitAfter = dollar + 1 < source.size && source.data[dollar + 1] >= '0' && source.data[dollar + 1] <= '9';
    return !isSpaceBefore(source, dollar) && !digitAfter;
}

void collectSingleDollars(SourceBytes source, std::size_t begin, std::size_t length, std::vector<std::size_t> *dollars)
{
    const char *data = source.data;
    for (std::size_t i = begin; i < begin + length && i < source.size; ++i) {
        // Neighbours are checked in the whole source, so a double dollar cut by the range's edge
        // is still skipped.
        if (data[i] != '$' || (i > 0 && data[i - 1] == '$') || (i + 1 < source.size && data[i + 1] == '$'))
            continue;
        std::size_t backslashes = 0;
        while (backslashes < i && data[i - 1 - backslashes] == '\\')
            ++backslashes;
        // An odd count escapes the dollar; an even one is made of escaped backslashes only.
        if (backslashes % 2 == 0)
            dollars->push_back(i);
    }
}

void pairFormulaDelimiters(SourceBytes source, std::vector<std::size_t> dollars, std::vector<std::size_t> *leftOver)
{
    std::sort(dollars.begin(), dollars.end());
    // A dollar listed twice could otherwise close itself.
    dollars.erase(std::unique(dollars.begin(), dollars.end()), dollars.end());
    for (std::size_t i = 0; i < dollars.size();) {
        std::size_t closer = dollars.size();
        if (canOpenFormula(source, dollars[i])) {
            closer = i + 1;
            while (closer < dollars.size() && !canCloseFormula(source, dollars[closer]))
                ++closer;
        }
        if (closer < dollars.size()) {
            // In "$a $b$" the dollar at 0 pairs with the one at 5, and the one at 3, which follows
            // a space, is left over.
            for (std::size_t k = i + 1; k < closer; ++k)
                leftOver->push_back(dollars[k]);
            i = closer + 1;
        } else {
            // Without a closer only this dollar is given up; the next one still gets its turn as
            // an opener.
            leftOver->push_back(dollars[i]);
            ++i;
        }
    }
}

}  // namespace dorvo::markdown
