// The workspace that scripts/run offers a person, over HTTP as the client meets it: every answer
// is read back with the client's own stream decoder and API readers, so a record the client
// cannot read fails here.
#include <dorvo/api.h>
#include <dorvo/chat/stream/chat_stream_decoder.h>
#include <dorvo/test/demo_data.h>
#include <dorvo/test/demo_workspace.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <QBuffer>
#include <QPdfDocument>
#include <QUrl>

#include <algorithm>
#include <set>

namespace dorvo::test {
namespace {

using Json = nlohmann::ordered_json;

// Top-level keys in changes replace the defaults whole, and new keys are added. With
// {"focusRoomId", "nope"} the result is the four defaults plus that room; without changes no room
// is sent at all.
Json settings(Json changes = Json::object())
{
    Json s{{"chatMode", "KNOWLEDGEBASE_ACCESSIBLE_TO_USER"},
           {"selectedResourceIds", Json::array()},
           {"selectedHttpToolIds", Json::array()},
           {"isWebSearchEnabled", false}};
    s.update(changes);
    return s;
}

// Without a threadId the chatThreadId key is left out rather than sent as null, and the server
// starts a new thread. With one, the question is a follow-up in that thread.
Json ask(const std::string &question, const std::optional<std::string> &threadId = std::nullopt,
         Json chatSettings = settings())
{
    Json body{{"userMessage", question}, {"chatSettings", std::move(chatSettings)}};
    if (threadId)
        body["chatThreadId"] = *threadId;
    return body;
}

/// One answer as the client reads it: the events in order, decoded by the client's decoder.
struct Answer {
    // Stays 0 when no HTTP response arrived, so a comparison with 200 fails in that case too.
    int status = 0;
    // The messageKey of a refusal, filled in when the status is not 200; events stays empty then.
    std::string errorKey;
    std::vector<api::ChatStreamEventDto> events;
    // What the decoder complained about. The event it returns is appended to events even then, so
    // a test has to check that this list is empty as well as looking at the events.
    std::vector<QString> decodeFailures;

    std::vector<std::string> types() const
    {
        std::vector<std::string> out;
        for (const auto &event : events)
            out.push_back(std::string(api::name(event.type())));
        return out;
    }
    // Joins the content of the events with this type name in order of arrival: the chunks of a
    // text become the whole text, and a single THREAD_CREATED gives the thread's id. The result is
    // empty if there is no such event. Use it for types that carry content, as a match is read as
    // ChatStreamEventContentDto.
    std::string content(const std::string &type) const
    {
        std::string joined;
        for (const auto &event : events)
            if (std::string(api::name(event.type())) == type)
                joined += event.get<api::ChatStreamEventContentDto>().content();
        return joined;
    }
    // Returns the first SOURCES event, or nullptr if there is none. The pointer leads into events,
    // so keep the Answer in a variable for as long as the pointer is used.
    const api::ChatStreamEventSourcesDto *sources() const
    {
        for (const auto &event : events)
            if (event.type() == api::ChatStreamEventType::SOURCES)
                return &event.get<api::ChatStreamEventSourcesDto>();
        return nullptr;
    }
};

// Each test gets its own fixture, and so its own backend and store: threads made in one test do
// not show up in another. The tests talk to the workspace over HTTP and do not look into the
// backend's memory.
class DemoWorkspaceTest : public ::testing::Test {
protected:
    // The defaults give a workspace without threads. Derived fixtures pass other arguments,
    // because TEST_F constructs its fixture without any and the workspace is installed right here
    // in the constructor.
    explicit DemoWorkspaceTest(bool exampleThreads = false, std::vector<DemoThread> given = {})
    {
        DemoWorkspaceOptions options;
        // No wait between chunks, as the tests read the whole body at once and would just take
        // longer.
        options.chunkGap = std::chrono::milliseconds(0);
        options.exampleThreads = exampleThreads;
        options.threads = std::move(given);
        seedDemoData(backend, user);
        DemoWorkspace::install(backend, user, options);
    }

    // Posts the body and splits the event stream into events. A failed request gives status 0, a
    // refusal gives the status and errorKey, and a 200 gives the decoded events.
    Answer chat(const Json &body)
    {
        Answer answer;
        const auto response = client.Post("/chat", body.dump(), "application/json");
        // EXPECT and an early return are used because the ASSERT macros return without a value,
        // which a function returning Answer cannot do.
        EXPECT_TRUE(response);
        if (!response)
            return answer;
        answer.status = response->status;
        // A refusal must be a JSON object with a messageKey. Anything else throws here and fails
        // the test.
        if (response->status != 200) {
            answer.errorKey = Json::parse(response->body).at("messageKey");
            return answer;
        }
        EXPECT_EQ(response->get_header_value("Content-Type"), "text/event-stream");
        std::string data;
        std::size_t start = 0;
        const std::string &text = response->body;
        // Goes through the body line by line. For "data: {A}\n\ndata: {B}\n\n" the first line
        // fills data, the empty line decodes {A} and clears data, and the same happens with {B}.
        // If the last line has no newline, end is npos: substr then takes the rest and start jumps
        // to the end, which stops the loop. Data without an empty line after it does not become an
        // event.
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end - start);
            start = end == std::string::npos ? text.size() : end + 1;
            // Searching backwards from position 0 can match at the very start alone, so this is a
            // prefix test. The 6 is the length of "data: ". Lines with another start are passed
            // over.
            if (line.rfind("data: ", 0) == 0) {
                data += line.substr(6);
            } else if (line.empty() && !data.empty()) {
                // A decoding complaint is recorded through the callback and reading goes on, so
                // one bad event does not hide those after it.
                answer.events.push_back(chat::decodeChatStreamEvent(
                    data, [&answer](const QString &message) { answer.decodeFailures.push_back(message); }));
                data.clear();
            }
        }
        return answer;
    }

    // Reads the answer with the client's own deserializer. It throws for any status but 200, with
    // -1 in the message when there was no response, and parsing or reading errors throw as well. A
    // test can therefore use the result directly, or wrap the call in EXPECT_NO_THROW to check
    // that a record is readable.
    template <typename T>
    T get(const std::string &path)
    {
        const auto response = client.Get(path);
        if (!response || response->status != 200)
            throw std::runtime_error("GET " + path + " answered " + std::to_string(response ? response->status : -1));
        return api::apiJsonSerializers().deserialize<T>(Json::parse(response->body));
    }

    // Gives the bare status, or -1 without a response, for requests that are expected to fail. The
    // method is turned into a std::string because comparing two const char pointers would compare
    // addresses. Any method other than PUT and DELETE is sent as GET, and the body goes out with
    // PUT alone.
    int status(const char *method, const std::string &path, const std::string &body = {})
    {
        httplib::Result response = std::string(method) == "PUT"      ? client.Put(path, body, "application/json")
                                   : std::string(method) == "DELETE" ? client.Delete(path)
                                                                     : client.Get(path);
        return response ? response->status : -1;
    }

    // Newest first by last update, one page of at most 20. A test that creates more threads than
    // that would have to follow the page tokens itself.
    std::vector<api::ChatThreadDto> threads() { return get<api::PagedChatThreadDto>("/chat/threads?sort=-updatedAt&pageSize=20").items(); }

    DemoUser user;
    CoreApiBackend backend;
    // Must be declared after backend: members are initialised in the order of declaration, and
    // this one needs the backend's port.
    httplib::Client client{"127.0.0.1", backend.port()};
};

TEST_F(DemoWorkspaceTest, ANewChatStreamsTitleThreadAndACitedAnswerThatTheStoreThenShows)
{
    const std::string question = "How do we get a release out?";
    const Answer answer = chat(ask(question));
    ASSERT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.decodeFailures.empty());
    const auto types = answer.types();
    // An ASSERT, because the iterators begin() + 8 and end() - 1 below are valid only if there are
    // enough events.
    ASSERT_GE(types.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(types.begin(), types.begin() + 8),
              (std::vector<std::string>{"THREAD_TITLE", "THREAD_CREATED", "TOOL_CALL_STARTED", "TOOL_CALL_FINISHED",
                                        "WEB_SEARCH_STARTED", "WEB_SEARCH_FINISHED", "SOURCES", "TEXT_CHUNK"}));
    EXPECT_EQ(types.back(), "END");
    // The range starts at the first TEXT_CHUNK, index 7, and stops before END. A set with one
    // element proves that no other event comes between the chunks.
    EXPECT_EQ(std::set<std::string>(types.begin() + 7, types.end() - 1), std::set<std::string>{"TEXT_CHUNK"});
    EXPECT_GT(types.size(), 20u) << "the answer should arrive in many small chunks";

    const std::string threadId = answer.content("THREAD_CREATED");
    const std::string title = answer.content("THREAD_TITLE");
    // The closing question mark is not part of the title.
    EXPECT_EQ(title, "How do we get a release out");
    const std::string text = answer.content("TEXT_CHUNK");
    // Both sources are cited, and the text holds a Markdown table, a code fence and a formula, so
    // the client's renderer gets one of each. A [3] would point at a source that does not exist.
    for (const char *part : {"[1]", "[2]", "|---|", "```", "$$"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_EQ(text.find("[3]"), std::string::npos);

    const auto *sources = answer.sources();
    // Stops the test here, as the lines below dereference the pointer and index both sources.
    ASSERT_TRUE(sources);
    ASSERT_EQ(sources->sources().size(), 2u);
    const auto &file = sources->sources()[0].get<api::ChatStreamSourceFileResourceDto>();
    const auto &website = sources->sources()[1].get<api::ChatStreamSourceWebsiteDto>();
    EXPECT_EQ(file.citationIndex(), 1);
    EXPECT_EQ(website.citationIndex(), 2);
    EXPECT_FALSE(file.location().empty());
    // The cited file is one of the workspace's, and its picture is served by the stand-in itself.
    EXPECT_NO_THROW(get<api::GetResourceDetails200Response>("/resources/" + file.resource().id()));
    // Prefix test: the icon's address has to begin with the backend's own base URL, so showing it
    // needs no other host.
    EXPECT_EQ(website.website().faviconUrl().rfind(backend.baseUrl().toStdString(), 0), 0u);

    const auto list = threads();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id(), threadId);
    EXPECT_EQ(list[0].title(), title);
    EXPECT_EQ(get<api::ChatThreadDto>("/chat/threads/" + threadId).title(), title);

    // One question leaves four messages: the question, the tool call, the web search and the
    // answer. Title, thread and sources events get no message of their own; the sources are kept
    // in the metadata of the answer.
    const auto history = get<std::vector<api::ChatMessageDto>>("/chat/threads/" + threadId + "/history");
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history[0].role(), api::ChatMessageRole::USER);
    EXPECT_EQ(history[0].content(), question);
    EXPECT_EQ(history[1].role(), api::ChatMessageRole::TOOL_CALL);
    EXPECT_TRUE(history[1].metadata().toolCallFinished());
    EXPECT_EQ(history[2].role(), api::ChatMessageRole::WEB_SEARCH);
    EXPECT_TRUE(history[2].metadata().webSearchFinished());
    EXPECT_EQ(history[3].role(), api::ChatMessageRole::ASSISTANT);
    // The stored answer must equal the joined chunks exactly, or a thread would read differently
    // when it is opened again.
    EXPECT_EQ(history[3].content(), text);
    EXPECT_EQ(history[3].metadata().sources(), sources->sources());

    EXPECT_EQ(get<api::ChatSettingsDto>("/chat/settings").chatMode(), api::ChatMode::KNOWLEDGEBASE_ACCESSIBLE_TO_USER);
}

TEST_F(DemoWorkspaceTest, ANewThreadIsNamedAfterTheFirstWordsOfItsQuestion)
{
    // In UTF-8 this letter takes two bytes, so 30 of them make 60 bytes without a space. The
    // expected title is the first 48 bytes, which are 24 whole letters.
    std::string umlauts;
    for (int i = 0; i < 30; ++i)
        umlauts += "\u00fc";
    // The first case squeezes runs of blanks and tabs into one space, trims the ends, raises the
    // first letter and drops the question mark. The second keeps eight of ten words. The last has
    // nothing left to name the thread after and falls back to a fixed title.
    const struct {
        std::string question;
        std::string title;
    } cases[] = {
        {"  how   many seats\tdo we have?  ", "How many seats do we have"},
        {"one two three four five six seven eight nine ten", "One two three four five six seven eight"},
        // One long word is cut within 48 bytes, never inside a character.
        {umlauts, umlauts.substr(0, 48)},
        {"???", "New chat"},
    };
    // The cases share one workspace, so the thread list grows with each round. Looking at the
    // front of the list works because the thread just created is the newest.
    for (const auto &c : cases) {
        const Answer answer = chat(ask(c.question));
        ASSERT_EQ(answer.status, 200) << c.question;
        EXPECT_TRUE(answer.decodeFailures.empty()) << c.question;
        EXPECT_EQ(answer.types().front(), "THREAD_TITLE") << c.question;
        EXPECT_EQ(answer.content("THREAD_TITLE"), c.title) << c.question;
        EXPECT_EQ(threads().front().title(), c.title) << c.question;
    }
}

TEST_F(DemoWorkspaceTest, AFollowUpStaysInItsThreadBumpsItAndCitesWithNumbersOfItsOwn)
{
    // Two threads are needed to see the bump: the second one is at the front until the follow-up
    // in the first one moves that to the front.
    const std::string first = chat(ask("How do we get a release out?")).content("THREAD_CREATED");
    const std::string second = chat(ask("What did the customer say?")).content("THREAD_CREATED");
    ASSERT_NE(first, second);
    ASSERT_EQ(threads().front().id(), second);

    // The thread exists already, so its answer must bring neither a THREAD_CREATED nor a
    // THREAD_TITLE event, and the title from the first question stays.
    const Answer followUp = chat(ask("And who signs off the release?", first));
    ASSERT_EQ(followUp.status, 200);
    const auto types = followUp.types();
    EXPECT_EQ(std::count(types.begin(), types.end(), "THREAD_CREATED"), 0);
    EXPECT_EQ(std::count(types.begin(), types.end(), "THREAD_TITLE"), 0);
    // A tag finds the first source of its number in the whole thread: the follow-up goes on at 3.
    const auto &sources = followUp.sources()->sources();
    // The first answer used up 1 and 2, so these two sources are numbered 3 and 4, and the text
    // has to cite with the same numbers.
    EXPECT_EQ(sources[0].get<api::ChatStreamSourceFileResourceDto>().citationIndex(), 3);
    EXPECT_EQ(sources[1].get<api::ChatStreamSourceWebsiteDto>().citationIndex(), 4);
    const std::string text = followUp.content("TEXT_CHUNK");
    EXPECT_NE(text.find("[3]"), std::string::npos);
    EXPECT_EQ(text.find("[1]"), std::string::npos);

    const auto list = threads();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id(), first);
    EXPECT_EQ(list[0].title(), "How do we get a release out");
    // Two questions with four messages each.
    EXPECT_EQ(get<std::vector<api::ChatMessageDto>>("/chat/threads/" + first + "/history").size(), 8u);
}

TEST_F(DemoWorkspaceTest, RenameAndDeleteChangeWhatTheListAndTheThreadShow)
{
    // The thread created first is the one to be renamed, so that its move to the front of the list
    // shows that a rename counts as an update.
    const std::string older = chat(ask("Passwords?")).content("THREAD_CREATED");
    const std::string newer = chat(ask("Churn?")).content("THREAD_CREATED");

    // The title goes as the body's text, as the client sends it.
    EXPECT_EQ(status("PUT", "/chat/threads/" + older + "/title", "Password rules"), 200);
    EXPECT_EQ(get<api::ChatThreadDto>("/chat/threads/" + older).title(), "Password rules");
    EXPECT_EQ(threads().front().id(), older);
    EXPECT_EQ(threads().front().title(), "Password rules");
    // A title of blanks is refused, and the read after it checks that the refusal left the earlier
    // title in place.
    EXPECT_EQ(status("PUT", "/chat/threads/" + older + "/title", "  "), 400);
    EXPECT_EQ(get<api::ChatThreadDto>("/chat/threads/" + older).title(), "Password rules");

    EXPECT_EQ(status("DELETE", "/chat/threads/" + older), 200);
    const auto list = threads();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id(), newer);
    // Once deleted, the thread is unknown to each of these requests. The body reaches the PUT
    // alone; it is not blank, so that the 404 for the missing thread is not mistaken for the 400
    // for a blank title.
    for (const auto &[method, path] : std::vector<std::pair<const char *, std::string>>{
             {"GET", "/chat/threads/" + older},
             {"GET", "/chat/threads/" + older + "/history"},
             {"PUT", "/chat/threads/" + older + "/title"},
             {"DELETE", "/chat/threads/" + older}})
        EXPECT_EQ(status(method, path, "New title"), 404) << method << ' ' << path;
    // A question to a deleted thread is refused too, instead of quietly starting a new one.
    const Answer gone = chat(ask("Still there?", older));
    EXPECT_EQ(gone.status, 404);
    EXPECT_EQ(gone.errorKey, "chat_thread_not_found");
}

TEST_F(DemoWorkspaceTest, SettingsAreNoneBeforeTheFirstChatThenTheLastUsedWithToolsAndRoom)
{
    // Read without the get helper, because before the first chat the answer is a 200 with an empty
    // body, which would not parse as JSON.
    const auto empty = client.Get("/chat/settings");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 200);
    EXPECT_TRUE(empty->body.empty());

    const auto tools = get<std::vector<api::HttpToolResponseDto>>("/http-tools");
    const auto rooms = get<std::vector<api::FocusRoomDto>>("/focus-rooms");
    ASSERT_GE(tools.size(), 2u);
    ASSERT_GE(rooms.size(), 2u);
    // Taken from the second entry, so an answer that simply calls the first tool in the list fails
    // the toolId check below.
    const std::string toolId = tools[1].get<api::HttpToolFullDto>().id();
    const auto &room = rooms[2];
    // The room must be unused at the start; otherwise the lastUsedAt check at the end would prove
    // nothing.
    ASSERT_FALSE(room.lastUsedAt());
    const Answer answer = chat(ask("Write the release notes", std::nullopt,
                                   settings({{"chatMode", "SELECTION"},
                                             {"selectedResourceIds", {"d3f0a1b2-0000-4000-8000-000000000105"}},
                                             {"selectedHttpToolIds", {toolId}},
                                             {"isWebSearchEnabled", true},
                                             {"focusRoomId", room.id()}})));
    ASSERT_EQ(answer.status, 200);
    // The assistant calls the tool the user chose.
    EXPECT_EQ(answer.events[2].get<api::ChatStreamEventToolCallStartedDto>().toolId(), toolId);

    // The request names the tool and the room by id, while the settings read back carry them as
    // whole records. That is why the checks go through selectedHttpTools and focusRoom.
    const auto last = get<api::ChatSettingsDto>("/chat/settings");
    EXPECT_EQ(last.chatMode(), api::ChatMode::SELECTION);
    EXPECT_EQ(last.selectedResourceIds(), std::vector<std::string>{"d3f0a1b2-0000-4000-8000-000000000105"});
    ASSERT_EQ(last.selectedHttpTools().size(), 1u);
    EXPECT_TRUE(last.isWebSearchEnabled());
    // Guards the dereference in the next check.
    ASSERT_TRUE(last.focusRoom());
    EXPECT_EQ(last.focusRoom()->id(), room.id());
    const auto thread = get<api::ChatThreadDto>("/chat/threads/" + answer.content("THREAD_CREATED"));
    EXPECT_EQ(thread.chatSettings(), last);
    // The room moves up in the order by last use.
    EXPECT_TRUE(get<api::FocusRoomDto>("/focus-rooms/" + room.id()).lastUsedAt());
}

// Malformed requests are expected to give 400, and well-formed ones that name an unknown tool,
// room or thread 404. All of them run against one workspace, so a single refusal that stored
// something would show in the two checks at the end.
TEST_F(DemoWorkspaceTest, ARefusedChatStoresNothing)
{
    struct Case {
        const char *name;
        std::string body;
        int status;
    };
    const std::vector<Case> cases = {
        {"not JSON", "{", 400},
        {"no settings", R"({"userMessage":"hi"})", 400},
        {"blank message", ask(" \n ").dump(), 400},
        {"unknown mode", ask("hi", std::nullopt, settings({{"chatMode", "EVERYTHING"}})).dump(), 400},
        {"unknown tool", ask("hi", std::nullopt, settings({{"selectedHttpToolIds", {"nope"}}})).dump(), 404},
        {"unknown room", ask("hi", std::nullopt, settings({{"focusRoomId", "nope"}})).dump(), 404},
        {"unknown thread", ask("hi", "nope").dump(), 404},
    };
    // Posts the raw text instead of calling chat, since the first body is not JSON at all. Each
    // refusal must still be JSON with a messageKey.
    for (const auto &c : cases) {
        const auto response = client.Post("/chat", c.body, "application/json");
        ASSERT_TRUE(response) << c.name;
        EXPECT_EQ(response->status, c.status) << c.name;
        EXPECT_NO_THROW(Json::parse(response->body).at("messageKey")) << c.name;
    }
    EXPECT_TRUE(threads().empty());
    // The empty body is the state from before the first chat: settings of a refused request are
    // not remembered as the last used.
    EXPECT_TRUE(client.Get("/chat/settings")->body.empty());
}

TEST_F(DemoWorkspaceTest, ThreadsComeInPagesNewestFirst)
{
    // Each id is put in at the front, so after "one", "two", "three" the list reads three, two,
    // one, which is the order the pages should have.
    std::vector<std::string> created;
    for (const char *question : {"one", "two", "three"})
        created.insert(created.begin(), chat(ask(question)).content("THREAD_CREATED"));
    // Three threads at two per page: the first page holds three and two and has a token, the
    // second holds one and has none.
    const auto first = get<api::PagedChatThreadDto>("/chat/threads?sort=-updatedAt&pageSize=2");
    ASSERT_EQ(first.items().size(), 2u);
    ASSERT_TRUE(first.hasNextPage());
    ASSERT_TRUE(first.nextPageToken());
    const auto second =
        get<api::PagedChatThreadDto>("/chat/threads?sort=-updatedAt&pageSize=2&pageToken=" + *first.nextPageToken());
    ASSERT_EQ(second.items().size(), 1u);
    EXPECT_FALSE(second.hasNextPage());
    EXPECT_FALSE(second.nextPageToken());
    EXPECT_EQ((std::vector<std::string>{first.items()[0].id(), first.items()[1].id(), second.items()[0].id()}), created);
    // A page token that the server did not hand out is an error, not a request for the first page.
    EXPECT_EQ(status("GET", "/chat/threads?pageToken=x"), 400);
}

TEST_F(DemoWorkspaceTest, TheSameQuestionGetsTheSameAnswerAndQuestionsGetDifferentOnes)
{
    // Both times the question opens a new thread. Asked as a follow-up, it would get other
    // citation numbers and so a different text.
    const std::string once = chat(ask("What is our churn?")).content("TEXT_CHUNK");
    EXPECT_EQ(chat(ask("What is our churn?")).content("TEXT_CHUNK"), once);
    // The set drops equal texts. The eight questions may share answers, but at least two different
    // ones must come out.
    std::set<std::string> texts;
    for (const char *question : {"a", "b", "c", "d", "e", "f", "g", "h"})
        texts.insert(chat(ask(question)).content("TEXT_CHUNK"));
    EXPECT_GE(texts.size(), 2u);
}

// Long enough to be stopped halfway by hand.
TEST_F(DemoWorkspaceTest, AQuestionAskingForDetailsGetsALongCitedAnswerInManyChunks)
{
    // The longest of eight ordinary answers, in bytes, is the yardstick: a detailed answer has to
    // be more than twice as long.
    std::size_t longest = 0;
    for (const char *question : {"a", "b", "c", "d", "e", "f", "g", "h"})
        longest = std::max(longest, chat(ask(question)).content("TEXT_CHUNK").size());

    // The wish for detail is recognised at the end of a question and in the middle, in small and
    // in capital letters.
    for (const char *question : {"Explain the release process in detail", "How do we release? IN DETAIL please"}) {
        SCOPED_TRACE(question);
        const Answer answer = chat(ask(question));
        ASSERT_EQ(answer.status, 200);
        EXPECT_TRUE(answer.decodeFailures.empty());
        const std::string text = answer.content("TEXT_CHUNK");
        EXPECT_GT(text.size(), 2 * longest);
        // More than 10000 ms at 30 ms a chunk takes at least 334 chunks, as 333 make 9990. This is
        // worked out from the count, because the test itself runs without a gap.
        const auto types = answer.types();
        // At the stand-in's pace of 30 ms a chunk: more than ten seconds of text.
        EXPECT_GT(std::count(types.begin(), types.end(), "TEXT_CHUNK") * 30, 10000);
        EXPECT_NE(text.find("[1]"), std::string::npos);
        EXPECT_NE(text.find("[2]"), std::string::npos);
        EXPECT_EQ(text.find("[#"), std::string::npos) << "every marker becomes a citation number";
        ASSERT_TRUE(answer.sources());
        EXPECT_EQ(answer.sources()->sources().size(), 2u);
    }
}

// The same workspace with the example conversations switched on.
class DemoWorkspaceWithExamplesTest : public DemoWorkspaceTest {
protected:
    DemoWorkspaceWithExamplesTest() : DemoWorkspaceTest(true) {}
};

TEST_F(DemoWorkspaceWithExamplesTest, StartsWithEarlierChatsAndAKnowledgeBaseTheClientCanRead)
{
    const auto list = threads();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].title(), "How do we get a release out");
    // Strictly older, not merely listed later, so the order does not hang on how equal times are
    // sorted.
    EXPECT_LT(list[1].updatedAt().compareTo(list[0].updatedAt()), 0);
    for (const auto &thread : list)
        EXPECT_EQ(get<std::vector<api::ChatMessageDto>>("/chat/threads/" + thread.id() + "/history").size(), 4u);

    // Spaces, folders and files, listed, searched and opened as the knowledge base does.
    const auto spaces = get<std::vector<api::SpaceDto>>("/spaces");
    ASSERT_FALSE(spaces.empty());
    // Adds up the direct children of all spaces; what lies deeper inside folders is not counted.
    std::size_t listed = 0;
    for (const auto &space : spaces) {
        const auto page = get<api::PagedResourceDto>("/resources?parentId=" + space.id() + "&sort=name&pageSize=50");
        listed += page.items().size();
        // An item is a file or a folder, and its kind must be asked for before it is read as one.
        // Opening each by its id checks that the list holds no entry without details.
        for (const auto &item : page.items()) {
            const std::string id = item.is<api::ResourceFileDto>() ? item.get<api::ResourceFileDto>().id()
                                                                    : item.get<api::ResourceFolderDto>().id();
            EXPECT_NO_THROW(get<api::GetResourceDetails200Response>("/resources/" + id)) << id;
        }
    }
    EXPECT_GE(listed, 5u);
    const auto folders = get<api::PagedResourceDto>("/resources?parentId=" + spaces[1].id() +
                                                    "&typeIn=FOLDER&sort=name&pageSize=50");
    // Without this an empty page would pass, as the loop below would have nothing to check.
    ASSERT_FALSE(folders.items().empty());
    for (const auto &item : folders.items())
        EXPECT_TRUE(item.is<api::ResourceFolderDto>());
    EXPECT_FALSE(get<api::SearchResourcesResultDto>("/resources/search?query=handbook").resources().empty());
    // An unknown parent is an error, unlike a folder that is merely empty.
    EXPECT_EQ(status("GET", "/resources?parentId=nope&sort=name&pageSize=5"), 404);
}

// Builds a message in the form the history is served in, without sources. All of them carry the
// same createdAt, so their order can come from their place in the array alone.
Json storedMessage(const char *role, const std::string &content)
{
    return Json{{"role", role},
                {"content", content},
                {"metadata", Json{{"sources", Json::array()}}},
                {"createdAt", "2024-03-07T10:00:00.000Z"}};
}

class DemoWorkspaceWithGivenThreadsTest : public DemoWorkspaceTest {
protected:
    // The threads are given oldest first. The second one ends with a question that has no answer,
    // a state which asking over HTTP does not leave behind in these tests, and its titles are
    // given, not derived from the question.
    DemoWorkspaceWithGivenThreadsTest()
        : DemoWorkspaceTest(true, {DemoThread{"Older given", Json::array({storedMessage("USER", "First?"),
                                                                           storedMessage("ASSISTANT", "**One**")})},
                                   DemoThread{"Newest given", Json::array({storedMessage("USER", "Second?"),
                                                                           storedMessage("ASSISTANT", "Two [1]"),
                                                                           storedMessage("USER", "Third?")})}})
    {
    }
};

// Conversations given at the start come before the examples, the last one given first; their
// histories are served as given, and a question asked in one adds to it.
TEST_F(DemoWorkspaceWithGivenThreadsTest, StartsWithTheGivenConversationsAsTheNewest)
{
    const auto list = threads();
    // Two given threads and the two examples.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].title(), "Newest given");
    EXPECT_EQ(list[1].title(), "Older given");
    EXPECT_EQ(list[2].title(), "How do we get a release out");
    EXPECT_LT(list[1].updatedAt().compareTo(list[0].updatedAt()), 0);
    EXPECT_LT(list[2].updatedAt().compareTo(list[1].updatedAt()), 0);

    // The history has to come back unchanged, including the open question at its end; no answer is
    // made up for it.
    const auto history = get<std::vector<api::ChatMessageDto>>("/chat/threads/" + list[0].id() + "/history");
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[1].role(), api::ChatMessageRole::ASSISTANT);
    EXPECT_EQ(history[1].content(), "Two [1]");
    EXPECT_EQ(history[2].content(), "Third?");
    EXPECT_EQ(get<std::vector<api::ChatMessageDto>>("/chat/threads/" + list[1].id() + "/history").size(), 2u);

    // Asks in the older given thread, so that its move to the front can be seen afterwards.
    const Answer answer = chat(ask("How do we get a release out?", list[1].id()));
    ASSERT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.decodeFailures.empty());
    // The two given messages keep indexes 0 and 1, and the new question follows at index 2.
    const auto grown = get<std::vector<api::ChatMessageDto>>("/chat/threads/" + list[1].id() + "/history");
    ASSERT_GT(grown.size(), 2u);
    EXPECT_EQ(grown[2].content(), "How do we get a release out?");
    EXPECT_EQ(threads()[0].id(), list[1].id()) << "the thread asked in is the newest now";
}

TEST_F(DemoWorkspaceTest, PicturesAndFileLinksNeedNoTokenWhileTheApiDoes)
{
    // From here on API requests need the token "good". The client has none yet, so the thread list
    // is refused while the picture is still served.
    backend.setBearerCheck([](const std::string &token) { return token == "good"; });
    EXPECT_EQ(status("GET", "/chat/threads"), 401);
    const auto picture = client.Get("/demo/favicons/1.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    // A PNG file has these three letters at bytes 1 to 3, after a first byte that is not text.
    EXPECT_EQ(picture->body.substr(1, 3), "PNG");

    // Set after the requests that must go without a token, because the client sends it with all
    // later ones.
    client.set_bearer_token_auth("good");
    const std::string fileId = "d3f0a1b2-0000-4000-8000-000000000105";
    const auto link = get<api::FileDownloadLinkDto>("/resources/" + fileId + "/download?inline=true");
    EXPECT_EQ(link.fileName(), "Release checklist.md");
    // A second client without the token, as the first now sends it with each request. It shows
    // that a file link works by itself.
    httplib::Client anonymous("127.0.0.1", backend.port());
    // The link is a full URL, but this client is already tied to host and port and wants the path.
    const auto content = anonymous.Get(QUrl(QString::fromStdString(link.url())).path().toStdString());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->status, 200);
    EXPECT_EQ(content->body.rfind("# Release checklist", 0), 0u);

    // A cited PDF opens on the pages the sources name.
    const auto pdfLink = get<api::FileDownloadLinkDto>("/resources/d3f0a1b2-0000-4000-8000-000000000111/download");
    const auto pdf = anonymous.Get(QUrl(QString::fromStdString(pdfLink.url())).path().toStdString());
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->get_header_value("Content-Type"), "application/pdf");
    // The bytes, the buffer and the document are declared in this order on purpose: the buffer
    // points at the bytes and the document reads from the buffer, so each must outlive the one
    // after it.
    QByteArray bytes = QByteArray::fromStdString(pdf->body);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    EXPECT_EQ(document.status(), QPdfDocument::Status::Ready);
    EXPECT_EQ(document.pageCount(), 4);
    EXPECT_TRUE(document.getAllText(0).text().contains(QStringLiteral("Security policy")));
}

}  // namespace
}  // namespace dorvo::test
