#include "dorvo/chat/answer/text/normalize_answer_markdown.h"

#include <re2/re2.h>

#include <QHash>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvo::chat {

namespace {

// The rules were written for an ECMAScript engine, whose \s is every Unicode space separator plus
// the line terminators and U+FEFF; RE2's \s is ASCII only, so the class is spelled out.
#define DORVO_ES_SPACE "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}"
#define S "[" DORVO_ES_SPACE "]"
#define NS "[^" DORVO_ES_SPACE "]"

const RE2 &pattern(const char *source)
{
    // Callers keep the reference in a function-local static, so each pattern compiles once.
    auto *re = new RE2(source);
    Q_ASSERT(re->ok());
    return *re;
}

const RE2 &linkTitleDouble() { static const RE2 &re = pattern(R"(\[([^\]]+)\]\(()" NS R"(+))" S R"(+"[^"]*"\))"); return re; }
const RE2 &linkTitleSingle() { static const RE2 &re = pattern(R"(\[([^\]]+)\]\(()" NS R"(+))" S R"(+'[^']*'\))"); return re; }
const RE2 &imageTitle() { static const RE2 &re = pattern(R"(!\[([^\]]*)\]\(()" NS R"(+))" S R"(+"[^"]*"\))"); return re; }
// A definition up to its URL; its optional title and the end of its line are checked by hand,
// because RE2 has no look-ahead for the ECMAScript "$".
const RE2 &definitionHead() { static const RE2 &re = pattern(R"(\[([^\]]+)\]:)" S "*(" NS "+)"); return re; }
const RE2 &definitionTitle() { static const RE2 &re = pattern(S R"(+"[^"]*")"); return re; }
const RE2 &spaces() { static const RE2 &re = pattern(S "*"); return re; }
const RE2 &referenceLink() { static const RE2 &re = pattern(R"(\[([^\]]+)\]\[([^\]]+)\])"); return re; }
// The same language as the rule's expression for lines of links only, which a backtracking engine
// needs exponential time for on a line of adjacent links.
const RE2 &linksOnlyLine() { static const RE2 &re = pattern(S R"(*(?:\[[^\]]+\]\()" NS R"(+\))" S "*)+" S "*"); return re; }

#undef S
#undef NS
#undef DORVO_ES_SPACE

// Decodes the code point that starts at `i` (valid UTF-8, as QString::toUtf8 makes it).
char32_t decodeAt(std::string_view s, size_t i, size_t *length)
{
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        *length = 1;
        return b;
    }
    const int n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    char32_t c = b & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + k < s.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    *length = std::min<size_t>(n, s.size() - i);
    return c;
}

size_t previousStart(std::string_view s, size_t end)
{
    size_t i = end - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

std::string_view trimUtf8(std::string_view s)
{
    size_t begin = 0;
    while (begin < s.size()) {
        size_t length = 0;
        if (!isTrimSpace(decodeAt(s, begin, &length)))
            break;
        begin += length;
    }
    size_t end = s.size();
    while (end > begin) {
        const size_t start = previousStart(s, end);
        size_t length = 0;
        if (!isTrimSpace(decodeAt(s, start, &length)))
            break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

// ECMAScript's line terminators, which its multi-line "^" and "$" stand beside.
bool isLineTerminatorAt(std::string_view s, size_t i, size_t *length)
{
    if (s[i] == '\n' || s[i] == '\r') {
        *length = 1;
        return true;
    }
    if (s.substr(i, 3) == "\xE2\x80\xA8" || s.substr(i, 3) == "\xE2\x80\xA9") {
        *length = 3;
        return true;
    }
    return false;
}

bool isLineStart(std::string_view s, size_t i)
{
    if (i == 0)
        return true;
    size_t length = 0;
    if (isLineTerminatorAt(s, i - 1, &length))
        return true;
    return i >= 3 && isLineTerminatorAt(s, i - 3, &length) && length == 3;
}

// Where a greedy "\s*$" that starts at `from` ends: the end of the text, or the last line
// terminator inside the run of white space; none when neither exists.
std::optional<size_t> spacesThenLineEnd(std::string_view s, size_t from)
{
    re2::StringPiece run;
    re2::StringPiece text(s.data(), s.size());
    spaces().Match(text, from, s.size(), RE2::ANCHOR_START, &run, 1);
    const size_t runEnd = from + run.size();
    if (runEnd == s.size())
        return runEnd;
    std::optional<size_t> last;
    for (size_t i = from; i < runEnd;) {
        size_t length = 1;
        if (isLineTerminatorAt(s, i, &length))
            last = i;
        i += length;
    }
    return last;
}

struct Definition {
    size_t end = 0;
    std::string label;
    std::string url;
};

// The definition pattern (multi-line mode) matched at the line start `p`, with the result an
// ECMAScript engine gives: the optional title is taken when the line can end after it.
std::optional<Definition> definitionAt(std::string_view s, size_t p)
{
    re2::StringPiece text(s.data(), s.size());
    re2::StringPiece groups[3];
    if (!definitionHead().Match(text, p, s.size(), RE2::ANCHOR_START, groups, 3))
        return std::nullopt;
    const size_t urlEnd = static_cast<size_t>(groups[2].data() - s.data()) + groups[2].size();
    Definition definition{0, std::string(groups[1].data(), groups[1].size()),
                          std::string(groups[2].data(), groups[2].size())};
    re2::StringPiece title;
    if (definitionTitle().Match(text, urlEnd, s.size(), RE2::ANCHOR_START, &title, 1)) {
        if (const std::optional<size_t> end = spacesThenLineEnd(s, urlEnd + title.size())) {
            definition.end = *end;
            return definition;
        }
    }
    if (const std::optional<size_t> end = spacesThenLineEnd(s, urlEnd)) {
        definition.end = *end;
        return definition;
    }
    return std::nullopt;
}

QString lowerKey(std::string_view label)
{
    return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())).toLower();
}

// Steps 4 and 5: the definitions are collected and removed in one pass over the same matches.
std::string removeDefinitions(const std::string &s, QHash<QString, std::string> *urls)
{
    std::string out;
    out.reserve(s.size());
    size_t copied = 0;
    size_t nextBracket = 0;
    for (size_t p = 0; p < s.size(); ++p) {
        if (s[p] != '[' || !isLineStart(s, p))
            continue;
        // A definition needs a "]" later on; without one no line start further on can match
        // either (this keeps many lines that begin with "[" linear).
        if (nextBracket <= p) {
            nextBracket = s.find(']', p);
            if (nextBracket == std::string::npos)
                break;
        }
        if (nextBracket + 1 >= s.size() || s[nextBracket + 1] != ':')
            continue;
        const std::optional<Definition> definition = definitionAt(s, p);
        if (!definition)
            continue;
        urls->insert(lowerKey(definition->label), definition->url);
        out.append(s, copied, p - copied);
        copied = definition->end;
        p = definition->end - 1;
    }
    out.append(s, copied, std::string::npos);
    return out;
}

std::string resolveReferenceLinks(const std::string &s, const QHash<QString, std::string> &urls)
{
    std::string out;
    out.reserve(s.size());
    re2::StringPiece text(s.data(), s.size());
    re2::StringPiece groups[3];
    size_t from = 0;
    size_t copied = 0;
    while (from <= s.size() && referenceLink().Match(text, from, s.size(), RE2::UNANCHORED, groups, 3)) {
        const size_t start = static_cast<size_t>(groups[0].data() - s.data());
        const size_t end = start + groups[0].size();
        const auto url = urls.constFind(lowerKey(std::string_view(groups[2].data(), groups[2].size())));
        if (url != urls.constEnd()) {
            out.append(s, copied, start - copied);
            out += '[';
            out.append(groups[1].data(), groups[1].size());
            out += "](";
            out += *url;
            out += ')';
            copied = end;
        }
        from = end;
    }
    out.append(s, copied, std::string::npos);
    return out;
}

bool isLinksOnlyLine(std::string_view line)
{
    const std::string_view trimmed = trimUtf8(line);
    return RE2::FullMatch(re2::StringPiece(trimmed.data(), trimmed.size()), linksOnlyLine());
}

std::string separateLinkLines(const std::string &s)
{
    std::vector<std::string_view> lines;
    std::string_view rest(s);
    for (;;) {
        const size_t newline = rest.find('\n');
        if (newline == std::string_view::npos) {
            lines.push_back(rest);
            break;
        }
        lines.push_back(rest.substr(0, newline));
        rest.remove_prefix(newline + 1);
    }
    std::string out;
    out.reserve(s.size() + 16);
    bool current = isLinksOnlyLine(lines.front());
    for (size_t i = 0; i < lines.size(); ++i) {
        out.append(lines[i]);
        if (i + 1 == lines.size())
            break;
        const bool next = isLinksOnlyLine(lines[i + 1]);
        out += current && next ? "\n\n" : "\n";
        current = next;
    }
    return out;
}

}  // namespace

bool isTrimSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000 || c == 0xFEFF;
}

QString trimAnswerText(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimSpace(text.at(begin).unicode()))
        ++begin;
    while (end > begin && isTrimSpace(text.at(end - 1).unicode()))
        --end;
    return text.mid(begin, end - begin);
}

QString normalizeAnswerMarkdown(const QString &text)
{
    std::string s = text.toStdString();
    RE2::GlobalReplace(&s, linkTitleDouble(), R"([\1](\2))");
    RE2::GlobalReplace(&s, linkTitleSingle(), R"([\1](\2))");
    RE2::GlobalReplace(&s, imageTitle(), R"(![\1](\2))");
    QHash<QString, std::string> urls;
    s = removeDefinitions(s, &urls);
    if (!urls.isEmpty())
        s = resolveReferenceLinks(s, urls);
    s = separateLinkLines(s);
    const std::string_view trimmed = trimUtf8(s);
    return QString::fromUtf8(trimmed.data(), static_cast<qsizetype>(trimmed.size()));
}

}  // namespace dorvo::chat
