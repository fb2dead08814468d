#pragma once

#include <cstddef>
#include <vector>

namespace dorvo::markdown {

/// The bytes md4c parses (UTF-8), with the offsets its callbacks point at.
struct SourceBytes {
    const char *data = nullptr;
    std::size_t size = 0;
};

/// Whether the character at `offset` is white space (or the text ends there).
bool isSpaceAt(SourceBytes source, std::size_t offset);
/// Whether the character that ends at `offset` is white space (or the text starts there).
bool isSpaceBefore(SourceBytes source, std::size_t offset);

/// A "$" may open a formula before a non-space.
bool canOpenFormula(SourceBytes source, std::size_t dollar);
/// A "$" may close a formula after a non-space and not before a digit.
bool canCloseFormula(SourceBytes source, std::size_t dollar);

/// Adds the offsets of the single, unescaped "$" in [begin, begin + length) to `dollars`.
void collectSingleDollars(SourceBytes source, std::size_t begin, std::size_t length, std::vector<std::size_t> *dollars);

/// Pairs the "$" of one paragraph or cell as the rule reads them: an opener takes the first later
/// "$" that may close, and those between belong to the formula. Every "$" outside a pair is added
/// to `leftOver`.
void pairFormulaDelimiters(SourceBytes source, std::vector<std::size_t> dollars, std::vector<std::size_t> *leftOver);

}  // namespace dorvo::markdown
