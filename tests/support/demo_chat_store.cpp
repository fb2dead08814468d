/*
 * Keeps chat threads in memory and answers each question with a canned exchange. A chat request is
 * parsed and its settings are resolved against the catalog first; then, under the store's mutex,
 * record writes the exchange into the thread, and after unlocking the same events become the
 * pieces of a stream. The history route later returns what record stored, so the stream and the
 * history show the same answer. DemoWorkspace::install creates the catalog before the store,
 * because the store needs its tools, rooms and files from the constructor on.
 */
#include "dorvo/test/demo_workspace.h"

#include "demo_workspace_parts.h"

#include <algorithm>
#include <mutex>
#include <variant>

namespace dorvo::test {

using namespace demo;

namespace {

// The settings and the update time are not filled by createThread. The caller sets them, directly
// or through record, before the thread can be listed.
struct StoredThread {
    std::string id;
    std::string title;
    Json settings;
    std::string createdAt;
    Clock::time_point updated;
    Json messages = Json::array();
    int citations = 0;  ///< citation numbers given out in this thread so far

    // Leaves the messages out; they are served by the history route alone.
    Json dto() const
    {
        return Json{{"id", id}, {"title", title}, {"chatSettings", settings}, {"createdAt", createdAt},
                    {"updatedAt", isoTime(updated)}};
    }
};

// The events of one answer besides its text, as stored in the history and streamed.
struct Exchange {
    Json toolStarted;
    Json toolFinished;
    Json webStarted;
    Json webFinished;
    Json sources;
    std::string answer;
    int wordsPerChunk = 3;
};

Json message(const char *role, const std::string &content, Json metadata, const std::string &when)
{
    return Json{{"role", role}, {"content", content}, {"metadata", std::move(metadata)}, {"createdAt", when}};
}

// The search goes on behind the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty, or the loop would not end.
std::string replaceAll(std::string text, const std::string &from, const std::string &to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Text of blanks alone is handled first, because it has no last character to measure to. For "  hi
// \n" the first position is 2 and the last 3, which gives a length of 2.
std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Has the same fields as the result of settingsOf, which record relies on. With no tool selected,
// record falls back to the catalog's default tool.
Json defaultSettings()
{
    return Json{{"chatMode", "KNOWLEDGEBASE_ACCESSIBLE_TO_USER"},
                {"selectedResourceIds", Json::array()},
                {"selectedHttpTools", Json::array()},
                {"isWebSearchEnabled", false}};
}

// A request that the core API refuses, with the reason a developer needs.
struct Refusal {
    int status;
    std::string key;
    std::string fallback;
};

class ChatStore {
public:
    ChatStore(std::shared_ptr<DemoCatalog> catalog, DemoWorkspaceOptions options)
        : m_catalog(std::move(catalog)), m_options(options)
    {
        // The constructor takes no lock, since no handler can reach the store yet. Recording the
        // examples also sets m_lastSettings, so with example threads the settings route has an
        // answer before the first chat.
        const auto now = Clock::now();
        const std::pair<const char *, std::chrono::hours> examples[] = {
            {"What does our security policy say about passwords?", std::chrono::hours(50)},
            {"How do we get a release out?", std::chrono::hours(5)},
        };
        if (m_options.exampleThreads) {
            for (const auto &[question, age] : examples) {
                StoredThread &thread = createThread(question, now - age);
                record(thread, question, defaultSettings(), now - age);
            }
        }
        // Seconds apart, so the list's order by update time is the order given.
        const auto count = static_cast<int>(m_options.threads.size());
        for (int i = 0; i < count; ++i) {
            const DemoThread &given = m_options.threads[static_cast<std::size_t>(i)];
            // Three given threads get the times now minus 3, 2 and 1 seconds, which makes the last
            // one the newest and puts it first in the default list.
            const auto when = now - std::chrono::seconds(count - i);
            StoredThread &thread = createThread(given.title, when);
            // Replaces the title that createThread derived through titleFor with the given one,
            // word for word.
            thread.title = given.title;
            thread.settings = defaultSettings();
            thread.updated = when;
            thread.messages = given.messages;
            // New answers number their sources after those the given messages cite already.
            for (const Json &message : thread.messages) {
                // Messages without metadata or sources count as having none. If the given messages
                // cite up to 5, the next answer uses 6 and 7.
                for (const Json &source : message.value("metadata", Json::object()).value("sources", Json::array()))
                    thread.citations = std::max(thread.citations, source.value("citationIndex", 0));
            }
        }
        // The messages have been copied into the threads, so the copy held by the options is no
        // longer needed.
        m_options.threads.clear();
    }

    ChatScript chat(const CoreApiRequest &request);
    CannedResponse listThreads(const CoreApiRequest &request);
    CannedResponse threadById(const CoreApiRequest &request);
    CannedResponse history(const CoreApiRequest &request);
    CannedResponse rename(const CoreApiRequest &request);
    CannedResponse remove(const CoreApiRequest &request);
    CannedResponse lastSettings();

private:
    // The number goes up with every thread and is not given back on removal, so an id is not used
    // twice within one store. The reference points into m_threads and is valid until the next
    // thread is added or one is removed. Outside the constructor, the caller must hold m_mutex.
    StoredThread &createThread(const std::string &question, Clock::time_point when)
    {
        char id[64];
        std::snprintf(id, sizeof id, "6c1d9e40-0000-4000-8000-%012d", m_nextThread++);
        StoredThread thread;
        thread.id = id;
        thread.title = titleFor(question);
        thread.createdAt = isoTime(when);
        m_threads.push_back(std::move(thread));
        return m_threads.back();
    }
    // Returns null for an unknown id. The pointer may be used just while the caller holds m_mutex,
    // since another request could move or erase the thread.
    StoredThread *find(const std::string &id)
    {
        const auto found = std::find_if(m_threads.begin(), m_threads.end(), [&](const auto &t) { return t.id == id; });
        return found == m_threads.end() ? nullptr : &*found;
    }
    std::variant<Json, Refusal> settingsOf(const Json &body) const;
    Exchange record(StoredThread &thread, const std::string &question, const Json &settings, Clock::time_point when);

    std::shared_ptr<DemoCatalog> m_catalog;
    DemoWorkspaceOptions m_options;
    // Guards the threads, the last settings and the thread counter. The options do not change
    // after the constructor, so chat reads the chunk gap without it.
    std::mutex m_mutex;
    std::vector<StoredThread> m_threads;  // in the order of creation
    std::optional<Json> m_lastSettings;
    int m_nextThread = 1;
};

// The thread's settings from the request's, with the tools and the focus room as records.
std::variant<Json, Refusal> ChatStore::settingsOf(const Json &body) const
{
    // at and get throw when a field is missing or has the wrong type, and chat catches that. Tools
    // and the room are stored as full copies, so the thread keeps them as they were at the time of
    // the request. The selected resource ids are taken over without a lookup.
    const Json &requested = body.at("chatSettings");
    const std::string mode = requested.at("chatMode").get<std::string>();
    if (mode != "AI_ONLY" && mode != "KNOWLEDGEBASE_ACCESSIBLE_TO_USER" && mode != "SELECTION")
        return Refusal{400, "unknown_error", "Unknown chat mode " + mode};
    Json settings{{"chatMode", mode},
                  {"selectedResourceIds", requested.at("selectedResourceIds").get<std::vector<std::string>>()},
                  {"selectedHttpTools", Json::array()},
                  {"isWebSearchEnabled", requested.at("isWebSearchEnabled").get<bool>()}};
    for (const auto &toolId : requested.at("selectedHttpToolIds").get<std::vector<std::string>>()) {
        const auto tool = m_catalog->toolDto(toolId);
        if (!tool)
            return Refusal{404, "not_found", "No tool " + toolId};
        settings["selectedHttpTools"].push_back(*tool);
    }
    // A null focus room means the same as a missing one. The copy is made before the room is
    // marked as used, so it carries the previous time of use.
    if (requested.contains("focusRoomId") && !requested["focusRoomId"].is_null()) {
        const auto room = m_catalog->focusRoomDto(requested["focusRoomId"].get<std::string>());
        if (!room)
            return Refusal{404, "focus_room_not_found", "Focus room not found."};
        settings["focusRoom"] = *room;
    }
    return settings;
}

// Answers `question` in `thread` and keeps the exchange in its history.
Exchange ChatStore::record(StoredThread &thread, const std::string &question, const Json &settings,
                           Clock::time_point when)
{
    // The question alone picks the answer. Of the settings, just the selected tools affect the
    // exchange; the chat mode and the web search switch are stored but change nothing in it. The
    // caller holds m_mutex, except in the constructor.
    const CannedAnswer &canned = answerFor(question);
    const std::string at = isoTime(when);
    Exchange e;

    // The tool the user chose, or the assistant's own pick.
    const Json &chosen = settings["selectedHttpTools"];
    // When several tools are selected, the first one is shown as called.
    const Json tool = chosen.empty() ? *m_catalog->toolDto(m_catalog->defaultToolId()) : chosen.front();
    e.toolStarted = Json{{"type", "TOOL_CALL_STARTED"}, {"toolId", tool["id"]}, {"toolCallName", canned.toolCallName},
                         {"toolName", tool["name"]}};
    // The stored record has no type field; the streamed event is a copy with the type added. The
    // web search below is built in the same way.
    const Json toolRecord{{"toolId", tool["id"]},           {"toolName", tool["name"]},
                          {"toolCallName", canned.toolCallName}, {"toolCallInput", canned.toolCallInput},
                          {"isToolCallSucceeded", true},    {"toolCallOutput", canned.toolCallOutput}};
    e.toolFinished = toolRecord;
    e.toolFinished["type"] = "TOOL_CALL_FINISHED";

    Json websites = Json::array({Json{{"title", canned.websiteTitle}, {"url", canned.websiteUrl},
                                      {"faviconUrl", m_catalog->faviconUrl(0)}}});
    for (std::size_t i = 0; i < canned.otherWebsites.size(); ++i)
        websites.push_back(Json{{"title", canned.otherWebsites[i].first}, {"url", canned.otherWebsites[i].second},
                                {"faviconUrl", m_catalog->faviconUrl(static_cast<int>(i) + 1)}});
    const Json searchRequest{{"query", canned.webQuery}, {"type", "SEARCH"}};
    // The citation count makes the call id unique within the thread, because it grows by two with
    // each answer: a new thread gives the endings 0, 2, 4. The id must be built before the count
    // is raised.
    e.webStarted = Json{{"type", "WEB_SEARCH_STARTED"}, {"webSearchCallId", "ws-" + thread.id + "-" + std::to_string(thread.citations)},
                        {"webSearchRequest", searchRequest}};
    const Json webRecord{{"webSearchCallId", e.webStarted["webSearchCallId"]},
                         {"webSearchRequest", searchRequest},
                         {"webSearchResult", Json{{"websites", websites}}},
                         {"isWebSearchSucceeded", true}};
    e.webFinished = webRecord;
    e.webFinished["type"] = "WEB_SEARCH_FINISHED";

    // Citation numbers go on through the thread: a tag finds the first source of its number in
    // the whole thread, so each answer's tags name sources of their own.
    const int fileNumber = thread.citations + 1;
    // In a thread that has given out 2 numbers, the file becomes 3 and the website 4, and "[#1]"
    // and "[#2]" in the text become "[3]" and "[4]".
    const int webNumber = thread.citations + 2;
    thread.citations += 2;
    // The result is used without a check, so a canned answer must name a file that exists in the
    // catalog.
    const DemoResource *file = m_catalog->resource(canned.fileId);
    e.sources = Json::array({Json{{"resource", m_catalog->resourceDto(*file)},
                                  {"location", canned.fileLocation},
                                  {"citationIndex", fileNumber},
                                  {"type", "FILE_RESOURCE"}},
                             Json{{"website", websites.front()}, {"citationIndex", webNumber}, {"type", "WEBSITE"}}});
    e.wordsPerChunk = canned.wordsPerChunk;
    e.answer = replaceAll(replaceAll(canned.markdown, "[#1]", "[" + std::to_string(fileNumber) + "]"), "[#2]",
                          "[" + std::to_string(webNumber) + "]");

    const Json noSources{{"sources", Json::array()}};
    // One exchange adds four messages with the same time, so their order in the array is what
    // tells the sequence.
    thread.messages.push_back(message("USER", question, noSources, at));
    Json toolMeta = noSources;
    toolMeta["toolCallFinished"] = toolRecord;
    thread.messages.push_back(message("TOOL_CALL", "", toolMeta, at));
    Json webMeta = noSources;
    webMeta["webSearchFinished"] = webRecord;
    thread.messages.push_back(message("WEB_SEARCH", "", webMeta, at));
    thread.messages.push_back(message("ASSISTANT", e.answer, Json{{"sources", e.sources}}, at));
    thread.settings = settings;
    thread.updated = when;
    // Belongs to the whole store, not to the thread, and stays when the thread is removed.
    m_lastSettings = settings;
    return e;
}

ChatScript ChatStore::chat(const CoreApiRequest &request)
{
    const auto refuse = [](int status, const std::string &key, const std::string &fallback) {
        return ChatScript::errorStatus(status, errorBody(key, fallback).dump());
    };
    Json body;
    std::string question;
    std::variant<Json, Refusal> settings;
    // Everything that can be refused from the body alone is checked before the lock is taken and
    // before a thread is created, so a refused first message leaves no empty thread behind.
    try {
        body = Json::parse(request.body);
        question = trimmed(body.at("userMessage").get<std::string>());
        settings = settingsOf(body);
    } catch (const std::exception &) {
        return refuse(400, "unknown_error", "The chat request is not valid.");
    }
    if (const auto *refusal = std::get_if<Refusal>(&settings))
        return refuse(refusal->status, refusal->key, refusal->fallback);
    if (question.empty())
        return refuse(400, "unknown_error", "The message is empty.");
    const Json &chosen = std::get<Json>(settings);

    const auto now = Clock::now();
    std::unique_lock lock(m_mutex);
    StoredThread *thread = nullptr;
    const bool isNew = !body.contains("chatThreadId") || body["chatThreadId"].is_null();
    if (isNew) {
        thread = &createThread(question, now);
    } else {
        // get_ptr gives null instead of throwing when the id is not a string. That matters because
        // this code is outside the try block; such an id ends in the same 404 as an unknown one.
        const auto *id = body["chatThreadId"].get_ptr<const std::string *>();
        thread = id ? find(*id) : nullptr;
        if (!thread)
            return refuse(404, "chat_thread_not_found", "The requested chat could not be found.");
    }
    const Exchange e = record(*thread, question, chosen, now);
    // The id and title are copied while the lock is held, since the thread may be moved or erased
    // as soon as it is released. The exchange and the settings are local copies already.
    const std::string threadId = thread->id;
    const std::string title = thread->title;
    lock.unlock();
    // Runs after unlocking because the catalog takes its own mutex here, so the two are not held
    // together.
    if (chosen.contains("focusRoom"))
        m_catalog->markFocusRoomUsed(chosen["focusRoom"]["id"].get<std::string>(), isoTime(now));

    ChatScript script;
    script.gap = m_options.chunkGap;
    const auto send = [&](const Json &event) {
        // A blank line ends a server-sent event. The JSON is dumped on a single line with line
        // breaks escaped, so the text cannot split the event. Invalid UTF-8 is replaced, where the
        // default setting would throw.
        script.pieces.push_back("data: " + event.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n\n");
    };
    // Comment lines keep the connection busy while a tool or the search "works".
    const auto work = [&](int pieces) { script.pieces.insert(script.pieces.end(), pieces, ":\n"); };
    // Just a new thread announces its title and id; for an existing one the client sent the id
    // itself.
    if (isNew) {
        send(Json{{"type", "THREAD_TITLE"}, {"content", title}});
        send(Json{{"type", "THREAD_CREATED"}, {"content", threadId}});
    }
    send(e.toolStarted);
    work(12);
    send(e.toolFinished);
    send(e.webStarted);
    work(12);
    send(e.webFinished);
    // The sources go out before the text, so they are known when the first citation tag arrives.
    send(Json{{"type", "SOURCES"}, {"sources", e.sources}});
    for (const auto &chunk : textChunks(e.answer, e.wordsPerChunk))
        send(Json{{"type", "TEXT_CHUNK"}, {"content", chunk}});
    send(Json{{"type", "END"}, {"content", ""}});
    return script;
}

CannedResponse ChatStore::listThreads(const CoreApiRequest &request)
{
    const bool oldestFirst = request.queryValue("sort").value_or("-updatedAt") == "updatedAt";
    std::lock_guard lock(m_mutex);
    std::vector<const StoredThread *> order;
    // Starts with the newest thread. The stable sort keeps that order for threads with equal
    // update times, in both directions.
    for (auto it = m_threads.rbegin(); it != m_threads.rend(); ++it)
        order.push_back(&*it);
    std::stable_sort(order.begin(), order.end(), [&](const StoredThread *a, const StoredThread *b) {
        return oldestFirst ? a->updated < b->updated : a->updated > b->updated;
    });
    Json items = Json::array();
    for (const StoredThread *thread : order)
        items.push_back(thread->dto());
    const auto page = pageOf(items, request);
    if (!page)
        return errorResponse(400, "unknown_error", "The page token or size is not valid.");
    return json(*page);
}

CannedResponse ChatStore::threadById(const CoreApiRequest &request)
{
    std::lock_guard lock(m_mutex);
    const StoredThread *thread = find(request.pathParams.at("chatThreadId"));
    return thread ? json(thread->dto())
                  : errorResponse(404, "chat_thread_not_found", "The requested chat could not be found.");
}

CannedResponse ChatStore::history(const CoreApiRequest &request)
{
    std::lock_guard lock(m_mutex);
    const StoredThread *thread = find(request.pathParams.at("chatThreadId"));
    return thread ? json(thread->messages)
                  : errorResponse(404, "chat_thread_not_found", "The requested chat could not be found.");
}

CannedResponse ChatStore::rename(const CoreApiRequest &request)
{
    // The title comes as the body's text; a JSON string is taken as its value.
    std::string title = request.body;
    // A body of "My chat" with its quotes gives the bare text, and without quotes it fails to
    // parse and is used as it is. A body of 42 parses as a number, not a string, and so stays the
    // title "42".
    try {
        const Json parsed = Json::parse(request.body);
        if (parsed.is_string())
            title = parsed.get<std::string>();
    } catch (const std::exception &) {
    }
    title = trimmed(title);
    if (title.empty())
        return errorResponse(400, "unknown_error", "The title is empty.");
    std::lock_guard lock(m_mutex);
    StoredThread *thread = find(request.pathParams.at("chatThreadId"));
    if (!thread)
        return errorResponse(404, "chat_thread_not_found", "The requested chat could not be found.");
    thread->title = title;
    // Renaming counts as an update and moves the thread to the top of the default list.
    thread->updated = Clock::now();
    return json(thread->dto());
}

CannedResponse ChatStore::remove(const CoreApiRequest &request)
{
    std::lock_guard lock(m_mutex);
    const auto id = request.pathParams.at("chatThreadId");
    const auto found = std::find_if(m_threads.begin(), m_threads.end(), [&](const auto &t) { return t.id == id; });
    if (found == m_threads.end())
        return errorResponse(404, "chat_thread_not_found", "The requested chat could not be found.");
    // Erasing shifts the later threads in the vector, so pointers and references to them are no
    // longer valid after this.
    m_threads.erase(found);
    return CannedResponse();
}

CannedResponse ChatStore::lastSettings()
{
    std::lock_guard lock(m_mutex);
    // No chat yet: an empty body, which the client reads as "no settings used so far".
    return m_lastSettings ? json(*m_lastSettings) : CannedResponse();
}

}  // namespace

void DemoWorkspace::install(CoreApiBackend &api, const DemoUser &user, DemoWorkspaceOptions options)
{
    // The base URL is read once here and copied into the catalog, so it has to be final before
    // install is called.
    auto catalog = std::make_shared<DemoCatalog>(user, api.baseUrl().toStdString());
    DemoCatalog::install(catalog, api);
    auto store = std::make_shared<ChatStore>(catalog, options);
    // Chat has its own handler type because it returns a script of pieces to stream, not a single
    // response. All handlers share the store, which in turn keeps the catalog alive.
    api.setChatHandler([store](const CoreApiRequest &request) { return store->chat(request); });
    const auto route = [&](const char *method, const char *path, auto member) {
        api.setHandler(method, path, [store, member](const CoreApiRequest &request) { return member(*store, request); });
    };
    route("GET", "/chat/threads", [](ChatStore &s, const CoreApiRequest &r) { return s.listThreads(r); });
    route("GET", "/chat/threads/{chatThreadId}", [](ChatStore &s, const CoreApiRequest &r) { return s.threadById(r); });
    route("GET", "/chat/threads/{chatThreadId}/history", [](ChatStore &s, const CoreApiRequest &r) { return s.history(r); });
    route("PUT", "/chat/threads/{chatThreadId}/title", [](ChatStore &s, const CoreApiRequest &r) { return s.rename(r); });
    route("DELETE", "/chat/threads/{chatThreadId}", [](ChatStore &s, const CoreApiRequest &r) { return s.remove(r); });
    route("GET", "/chat/settings", [](ChatStore &s, const CoreApiRequest &) { return s.lastSettings(); });
}

}  // namespace dorvo::test
