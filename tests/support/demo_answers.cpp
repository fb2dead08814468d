/*
 * Provides repeatable chat content for a demo: a question goes in, and a canned answer, a chat
 * title or pieces of text for streaming come out. A question asking for details gets one long
 * answer; any other is hashed to pick one of the regular answers. The answers are built on first
 * use and then shared read-only, while titles and chunks are computed afresh from the arguments.
 * The three public functions do not call each other, so they can be used in any order.
 */
#include "demo_workspace_parts.h"

#include <algorithm>
#include <cctype>

namespace dorvo::test::demo {

namespace {

// Each answer shows what the answer view draws: headings, a table, code, a formula, lists and
// citations of the file ([#1]) and the website ([#2]).
std::vector<CannedAnswer> makeAnswers()
{
    // The references taken below point into this vector, so it gets its full size here; adding
    // elements later could move the storage and leave them dangling.
    std::vector<CannedAnswer> answers(3);

    CannedAnswer &release = answers[0];
    // The raw string ends at the first closing parenthesis directly followed by a double quote, so
    // the Markdown must not contain that pair. The figures in the text agree: 40 changes at 0.5
    // hours each make 20 hours.
    release.markdown = R"(## Getting a release out

The team ships from the **release checklist** [#1]: every change is reviewed, the version number is raised and the changelog is written before a build is tagged. Version numbers follow *semantic versioning* [#2], so a breaking change always raises the major number [#1] [#2].

| Step | Owner | Done when |
|---|---|---|
| Changelog | Engineering | every merged change is listed |
| Version number | Release manager | `MAJOR.MINOR.PATCH` raised |
| Announcement | Product | customers have been told |

Tagging the build:

```bash
git tag -a v2.4.0 -m "Release 2.4.0"
git push origin v2.4.0
```

With $n$ changes merged and a review time of $t_r$ hours each, the review alone takes

$$T = \sum_{i=1}^{n} t_{r,i} \approx n \cdot \bar{t}_r$$

so a release of 40 changes at half an hour each needs about **20 hours** of reviews [#1].

1. Freeze the branch.
2. Run the checklist.
3. Tag and announce.)";
    release.fileId = "d3f0a1b2-0000-4000-8000-000000000105";
    release.fileLocation = Json::array({Json{{"pages", {1, 2}}, {"type", "PAGES"}}});
    release.websiteTitle = "Semantic Versioning explained";
    release.websiteUrl = "https://www.example.org/semantic-versioning";
    release.webQuery = "semantic versioning breaking change";
    release.otherWebsites = {{"Writing good changelogs", "https://blog.example.net/changelogs"}};
    release.toolCallName = "search_tickets";
    release.toolCallInput = Json{{"query", "release blockers"}, {"status", "open"}};
    release.toolCallOutput = Json{{"tickets", Json::array({Json{{"id", "REL-112"}, {"title", "Update the installer"}}})}};

    CannedAnswer &security = answers[1];
    // The entropy quoted in the text follows from its formula: log2 of 62 is about 5.95, and 16
    // times that is about 95 bits.
    security.markdown = R"(## Passwords and access

Our **security policy** asks for a password manager and two-factor sign-in for every account that holds customer data [#1]. Current guidance no longer asks for regular password changes, only for long and unique passwords [#2]; the policy follows it since September [#1].

| Account kind | Two-factor sign-in | Password length |
|---|---|---|
| Personal workspace | required | 12 characters |
| Administrator | required, with a hardware key | 16 characters |
| Service account | not possible | 32 random characters |

A random password of $L$ characters from an alphabet of $N$ signs has an entropy of

$$H = L \cdot \log_2 N$$

bits: 16 characters from 62 signs give about $95$ bits [#2].

```python
import secrets, string
alphabet = string.ascii_letters + string.digits
print("".join(secrets.choice(alphabet) for _ in range(16)))
```

- Report a lost device at once [#1].
- Never share an account.)";
    security.fileId = "d3f0a1b2-0000-4000-8000-000000000111";
    security.fileLocation = Json::array({Json{{"pages", {3, 4}}, {"type", "PAGES"}}});
    security.websiteTitle = "Password guidance for organisations";
    security.websiteUrl = "https://www.example.com/password-guidance";
    security.webQuery = "password guidance regular changes";
    security.otherWebsites = {{"Two-factor sign-in in practice", "https://security.example.org/2fa"}};
    security.toolCallName = "lookup_customer";
    // The fields asked for here come back as keys of the output below, so a change to one list
    // needs the same change in the other.
    security.toolCallInput = Json{{"customer", "Northwind"}, {"fields", Json::array({"contract", "security_contact"})}};
    security.toolCallOutput = Json{{"customer", "Northwind"}, {"contract", "Business"}, {"security_contact", "it@example.com"}};

    CannedAnswer &churn = answers[2];
    churn.markdown = R"(## What customers told us

In the **customer interview** the buyer names onboarding time as the main reason to stay or to leave [#1]. That matches what the industry reports about churn in the first ninety days [#2].

| Topic | Mentioned | Mood |
|---|---|---|
| Onboarding | 4 times | mixed |
| Pricing | 2 times | positive |
| Support | 3 times | positive |

The monthly churn rate is

$$c = \frac{C_{lost}}{C_{start}} \times 100\,\%$$

so losing 3 of 120 customers gives $c = 2.5\,\%$ [#2]. The interview suggests that a guided first week could halve it [#1].

```json
{ "customer": "Northwind", "risk": "low", "next_call": "2027-01-15" }
```

> "If the first week works, we stay." [#1])";
    churn.fileId = "d3f0a1b2-0000-4000-8000-000000000108";
    // This citation points into a recording rather than to pages: 62000 to 185000 milliseconds is
    // the stretch from 1:02 to 3:05.
    churn.fileLocation = Json::array({Json{{"endMillisecond", 185000}, {"startMillisecond", 62000}, {"type", "TIMESPAN"}}});
    churn.websiteTitle = "Churn in the first ninety days";
    churn.websiteUrl = "https://research.example.com/churn-first-90-days";
    churn.webQuery = "customer churn first 90 days onboarding";
    churn.otherWebsites = {{"Measuring churn", "https://www.example.net/measuring-churn"}};
    churn.toolCallName = "get_forecast";
    // Three days are requested and the output lists three forecasts; keep the two in step.
    churn.toolCallInput = Json{{"city", "Berlin"}, {"days", 3}};
    churn.toolCallOutput = Json{{"city", "Berlin"}, {"forecast", Json::array({"snow", "cloudy", "sunny"})}};
    return answers;
}

// The answer to a question that asks for details: streamed a word at a time, it takes more than
// ten seconds, so that a person (or a test) can stop it halfway.
CannedAnswer makeDetailedAnswer()
{
    // Copies the release answer out of a temporary vector, so the file, website and tool call data
    // stay those of that answer and only the text and chunk size are replaced. The index ties this
    // to the order in makeAnswers(): if another answer moved to the front, the citations below
    // would point at its sources.
    CannedAnswer detailed = makeAnswers()[0];
    detailed.markdown = R"(## The release process in detail

A release passes through five stages, and each one has an owner who signs it off in the **release checklist** [#1]. The stages are the same for every release, large or small; only the amount of testing changes with the size of the change.

### 1. Planning

The release manager opens the release ticket two weeks before the planned date. It lists the changes that are meant to go out, the customers who asked for them and the people who review them. Changes that are not merged by the freeze date move to the next release, however close they are to being done [#1].

### 2. Freeze

On the freeze date the release branch is cut from the main branch. From then on only fixes for problems found in testing go into it, each one reviewed by two people. New features wait for the next release, which keeps the branch calm while testing runs.

### 3. Testing

Testing takes three working days. The first day runs the automated suites on every supported platform; the second is for the manual checks of the installer, the upgrade from the last two versions and the migration of existing data; the third is kept free for fixes and a second run of everything that failed. A release with an open blocker does not leave this stage.

| Check | Who | How long |
|---|---|---|
| Automated suites | CI | about 2 hours per platform |
| Installer and upgrade | QA | one day |
| Data migration | Engineering | half a day |
| Accessibility | Design | two hours |

### 4. Versioning and changelog

The version number follows *semantic versioning* [#2]: a change that breaks existing integrations raises the major number, new features raise the minor number and fixes alone raise the patch number. The changelog is written for customers, not for developers: every entry says what changes for the person using the product, and links to the help page where there is one [#1].

### 5. Tagging and announcement

Once testing has signed off, the build is tagged and published:

```bash
git tag -a v2.4.0 -m "Release 2.4.0"
git push origin v2.4.0
```

Product then sends the announcement to customers, support updates the help pages and the release ticket is closed. A week later the team meets for a short review: what went well, what took longer than planned, and what the checklist should say differently next time [#1] [#2].)";
    detailed.wordsPerChunk = 1;
    return detailed;
}

// A plain substring test that ignores ASCII case: "Explain it In Detail" matches, and so does
// "certain details", because the letters "in detail" occur across its two words.
bool asksForDetails(std::string_view question)
{
    std::string lower(question);
    // std::tolower is undefined for negative values other than EOF, which bytes of non-ASCII text
    // can be where char is signed; hence the cast.
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("in detail") != std::string::npos;
}

}  // namespace

// The returned reference is to a static object and stays valid until the program ends. The check
// for details comes before the hash, so such a question never reaches the regular answers. An
// empty question skips the loop and leaves the start value, and 2166136261 % 3 is 1, which selects
// the second answer.
const CannedAnswer &answerFor(std::string_view question)
{
    static const std::vector<CannedAnswer> answers = makeAnswers();
    static const CannedAnswer detailed = makeDetailedAnswer();
    if (asksForDetails(question))
        return detailed;
    // FNV-1a: the same question picks the same answer on every run and machine.
    std::uint32_t hash = 2166136261u;
    for (const char c : question) {
        // The cast keeps bytes above 127 from being sign-extended, which would make the hash
        // depend on whether char is signed on the platform.
        hash ^= static_cast<unsigned char>(c);
        // Unsigned overflow wraps modulo 2^32 by definition, and the hash relies on it.
        hash *= 16777619u;
    }
    // Adding or removing an answer changes the divisor and so reassigns many questions to other
    // answers.
    return answers[hash % answers.size()];
}

// Builds a title from the first words of the question, with each run of whitespace between them
// reduced to one space: "  how do  we ship?" becomes "How do we ship". It stops at eight words or
// before a word that would push it past 48 bytes.
std::string titleFor(std::string_view question)
{
    constexpr std::size_t kMaxWords = 8;
    constexpr std::size_t kMaxBytes = 48;
    std::string title;
    std::size_t words = 0;
    std::size_t i = 0;
    while (i < question.size() && words < kMaxWords) {
        while (i < question.size() && std::isspace(static_cast<unsigned char>(question[i])))
            ++i;
        std::size_t end = i;
        while (end < question.size() && !std::isspace(static_cast<unsigned char>(question[end])))
            ++end;
        // Only whitespace was left; going on would append a separator and an empty word.
        if (end == i)
            break;
        std::string word(question.substr(i, end - i));
        // Room left after the separating space. With 40 bytes in the title it is 48 - 41 = 7. A
        // full title of 48 bytes would need 49, and the min() keeps that unsigned subtraction from
        // wrapping to a huge number.
        const std::size_t room = kMaxBytes - std::min(kMaxBytes, title.size() + (title.empty() ? 0 : 1));
        if (word.size() > room) {
            if (!title.empty())
                break;
            // One long word: cut it where no UTF-8 sequence is split.
            std::size_t cut = room;
            // The word is longer than the room, so word[cut] is a valid index. Bytes of the form
            // 10xxxxxx continue a character, so the cut moves back to a byte that starts one. For
            // an "a" followed by thirty two-byte letters, byte 48 is a continuation and the cut
            // becomes 47.
            while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
                --cut;
            word.resize(cut);
        }
        title += (title.empty() ? "" : " ") + word;
        ++words;
        i = end;
    }
    while (!title.empty() && std::string_view("?!.,:;").find(title.back()) != std::string_view::npos)
        title.pop_back();
    // Reached with nothing left for an empty or blank question, or one made up of stripped marks,
    // such as "?!". The test has to follow the stripping loop, which can empty the title.
    if (title.empty())
        return "New chat";
    title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    return title;
}

// Splits after spaces and newlines and keeps them in the chunks, so joining the chunks gives back
// the exact text. With two words per chunk, "one two three" becomes "one two " and "three". Every
// separator counts as a word end, so a blank line in the Markdown uses up a count too. Multi-byte
// UTF-8 characters stay whole, since none of their bytes equals a space or newline.
std::vector<std::string> textChunks(const std::string &text, int wordsPerChunk)
{
    // Without the lower bound, zero or a negative count would never equal the running count, and
    // the whole text would come out as one chunk.
    const int kWordsPerChunk = std::max(1, wordsPerChunk);
    std::vector<std::string> chunks;
    std::string current;
    int words = 0;
    for (const char c : text) {
        current += c;
        if (c == ' ' || c == '\n') {
            if (++words == kWordsPerChunk) {
                chunks.push_back(std::move(current));
                // A moved-from string has an unspecified value, so it is cleared before it
                // collects the next chunk.
                current.clear();
                words = 0;
            }
        }
    }
    // Hands over the last, shorter chunk. Text that ends exactly on a chunk boundary adds no empty
    // chunk, and empty text gives an empty list.
    if (!current.empty())
        chunks.push_back(std::move(current));
    return chunks;
}

}  // namespace dorvo::test::demo
