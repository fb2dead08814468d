/*
 * Plays the HTTP service the client talks to in tests: it answers over a local server with canned
 * responses, handlers from the test or scripted event streams, and records what arrived. Requests
 * pass through handle(), except for the two upload paths, which handleUpload() reads part by part.
 * Tests change the setup from their own thread while server threads answer, so both sides meet in
 * State under one mutex, and answers are written after it is released. Chat streams keep State
 * alive and sleep on its condition variable, so the destructor must wake them before it stops the
 * server.
 */
#include "dorvo/test/core_api_backend.h"

#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <set>
#include <thread>

namespace dorvo::test {

namespace {

// Starts at 1 to drop the leading slash. Empty segments are kept: "/a/b" gives a and b, "/a/"
// gives a and an empty one, "/" gives one empty segment and an empty path gives none. A trailing
// slash therefore changes the count and the match.
std::vector<std::string> splitPath(const std::string &path)
{
    std::vector<std::string> segments;
    std::size_t start = 1;
    while (start <= path.size()) {
        const std::size_t end = path.find('/', start);
        segments.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return segments;
}

// Matches the raw (still encoded) path against a template; literal segments must be equal and
// each placeholder takes exactly one segment.
std::optional<std::map<std::string, std::string>> matchRoute(const std::string &pattern, const std::string &path)
{
    const auto want = splitPath(pattern);
    const auto have = splitPath(path);
    if (want.size() != have.size())
        return std::nullopt;
    std::map<std::string, std::string> params;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (!want[i].empty() && want[i].front() == '{') {
            // An empty segment does not fill a placeholder, so "/items/" does not match
            // "/items/{id}" although both have two segments.
            if (have[i].empty())
                return std::nullopt;
            // Cuts off the first and the last character, so "{id}" becomes the key "id". The value
            // stays encoded as it was sent.
            params[want[i].substr(1, want[i].size() - 2)] = have[i];
        } else if (want[i] != have[i]) {
            return std::nullopt;
        }
    }
    return params;
}

// Ranks templates that match the same path: "/items/latest" scores 2 and "/items/{id}" scores 1,
// so handle() prefers the exact one.
int literalSegments(const std::string &pattern)
{
    const auto segments = splitPath(pattern);
    return static_cast<int>(std::count_if(segments.begin(), segments.end(),
                                          [](const std::string &s) { return s.empty() || s.front() != '{'; }));
}

std::string rawPath(const httplib::Request &request)
{
    // The server decodes request.path, whereas the target is as sent. With "/files/a%2Fb?x=1" the
    // target gives "/files/a%2Fb" and thus two segments; the decoded path would give three and
    // miss its route.
    const std::string &target = request.target.empty() ? request.path : request.target;
    return target.substr(0, target.find('?'));
}

void writeCanned(httplib::Response &response, const CannedResponse &canned)
{
    using Fault = CannedResponse::Fault;
    // Only delays the answer; the status and body are then sent by the ordinary branch at the end.
    if (canned.fault == Fault::SlowHeaders)
        std::this_thread::sleep_for(canned.delay);
    response.status = canned.status;
    if (canned.fault == Fault::Redirect) {
        // A status outside the 3xx range would not make a client follow Location, so 200 turns
        // into 302 while 307 is kept.
        response.status = canned.status >= 300 && canned.status < 400 ? canned.status : 302;
        response.set_header("Location", canned.location);
        return;
    }
    const std::string type = canned.contentType;
    if (canned.fault == Fault::DropConnection) {
        // An empty body is replaced by 64 bytes, so that there is something to break off. With
        // those, the header promises 256 bytes and the connection ends after 64.
        const std::string body = canned.body.empty() ? std::string(64, 'x') : canned.body;
        // Promise more than is sent; returning false closes the connection mid-body.
        response.set_content_provider(body.size() * 4, type.empty() ? "application/octet-stream" : type,
                                      [body](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                                          if (offset == 0)
                                              sink.write(body.data(), body.size());
                                          return offset == 0;
                                      });
        return;
    }
    if (canned.fault == Fault::SlowBody) {
        // The provider runs after this function has returned, when the canned answer may be gone,
        // so it holds the body through a shared pointer.
        auto body = std::make_shared<std::string>(canned.body);
        const auto delay = canned.delay;
        response.set_content_provider(body->size(), type.empty() ? "application/octet-stream" : type,
                                      [body, delay](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                                          std::this_thread::sleep_for(delay);
                                          // Sends at most 4 bytes after each delay: a body of 10
                                          // bytes goes out as 4, 4 and 2, with three delays in
                                          // all.
                                          const std::size_t piece = std::min<std::size_t>(4, body->size() - offset);
                                          return sink.write(body->data() + offset, piece);
                                      });
        return;
    }
    if (type.empty()) {
        response.body = canned.body;
        // With no type given, the body is set directly, because set_content() would add a
        // Content-Type header, and one that is already there is removed.
        response.headers.erase("Content-Type");
    } else {
        response.set_content(canned.body, type.c_str());
    }
}

// Together with the pause this sets the speed: a pause of 50 ms for every 256 KiB allows about 5
// MiB a second.
constexpr std::size_t kReadPauseEvery = 256 * 1024;

// Sleeps after every kReadPauseEvery bytes read, to make a body arrive slowly but steadily; the
// last `fullSpeed` bytes of a body of `total` bytes are read without pauses.
class ReadThrottle {
public:
    // The slow part ends at total minus fullSpeed: 10 MiB with a tail of 2 MiB is slowed for the
    // first 8 MiB. A tail as long as the body, or a total of 0, puts the limit at 0 and turns the
    // pauses off.
    ReadThrottle(std::chrono::milliseconds pause, std::size_t total, std::size_t fullSpeed)
        : m_pause(pause), m_slowUntil(total > fullSpeed ? total - fullSpeed : 0)
    {
    }
    void consumed(std::size_t length)
    {
        if (m_pause.count() <= 0)
            return;
        m_read += length;
        if (m_read > m_slowUntil)
            return;
        m_sinceLastPause += length;
        // One read can cover several steps, and the rest is carried over: 600 KiB in one go pauses
        // twice and leaves 88 KiB for the next call.
        while (m_sinceLastPause >= kReadPauseEvery) {
            m_sinceLastPause -= kReadPauseEvery;
            std::this_thread::sleep_for(m_pause);
        }
    }

private:
    std::chrono::milliseconds m_pause;
    std::size_t m_slowUntil;
    std::size_t m_read = 0;
    std::size_t m_sinceLastPause = 0;
};

// A missing, unreadable or too large length makes stoull() throw and counts as 0, with which
// ReadThrottle does not pause.
std::size_t contentLength(const httplib::Request &request)
{
    try {
        return std::stoull(request.get_header_value("Content-Length"));
    } catch (const std::exception &) {
        return 0;
    }
}

// Whether the request carries a bearer token that `accepts` takes.
bool bearerAccepted(const httplib::Request &request, const std::function<bool(const std::string &)> &accepts)
{
    const std::string value = request.get_header_value("Authorization");
    const std::string scheme = "Bearer ";
    // The length must exceed that of the scheme, so a header with an empty token is turned down
    // without asking accepts. The scheme is compared with its exact case.
    return value.size() > scheme.size() && value.compare(0, scheme.size(), scheme) == 0 &&
           accepts(value.substr(scheme.size()));
}

}  // namespace

// An absent name gives nullopt, which keeps it apart from a name stored with an empty value. For a
// repeated name this returns a single value; queryValues() returns them all.
std::optional<std::string> CoreApiRequest::queryValue(const std::string &name) const
{
    const auto found = query.find(name);
    if (found == query.end())
        return std::nullopt;
    return found->second;
}

std::vector<std::string> CoreApiRequest::queryValues(const std::string &name) const
{
    std::vector<std::string> values;
    const auto [first, last] = query.equal_range(name);
    for (auto it = first; it != last; ++it)
        values.push_back(it->second);
    return values;
}

// Held by shared pointer because streamScript() hands it to providers that go on running after the
// request handler has returned. Its fields are read and written under the mutex, which the const
// getters lock too.
struct CoreApiBackend::State {
    mutable std::mutex mutex;
    // Keyed by method and route template, not by the path of a request. A setter for one of these
    // two maps erases the same key in the other, so the latest call decides.
    std::map<std::pair<std::string, std::string>, CannedResponse> responses;
    std::map<std::pair<std::string, std::string>, RouteHandler> handlers;
    std::set<std::pair<std::string, std::string>> openRoutes;
    ChatHandler chatHandler;
    CannedResponse defaultResponse;
    std::vector<std::string> chatEvents = CoreApiBackend::sampleChatEvents();
    std::chrono::milliseconds chatDelay{0};
    std::chrono::milliseconds readPause{0};
    std::size_t fullSpeedTail = 0;
    std::function<bool(const std::string &)> bearerCheck;
    std::vector<CoreApiRequest> requests;
    std::vector<ReceivedUpload> uploads;
    // Each chat request takes one script from the front; chatHandler is used only while this queue
    // is empty.
    std::deque<ChatScript> chatScripts;
    // Held chat answers wait on this until the generation moves on or the backend ends.
    std::condition_variable chatWake;
    // A counter and not a flag, because a held answer notes the number when its wait begins and
    // leaves when it has changed. A release therefore frees the answers waiting at that moment,
    // and a later hold needs a release of its own.
    std::uint64_t releaseGeneration = 0;
    bool stopping = false;
    // Falls again when a hold ends, while the two counts after it only grow; clear() resets none
    // of the three.
    int heldChatAnswers = 0;
    int chatClosedByClient = 0;
    int chatCompleted = 0;
};

// Spreads one event over many pieces, with its data of the given length cut into blocks of 64 KiB:
// 150000 units give 65536, 65536 and 18928. The blank line closes the event, and a separate END
// event follows.
ChatScript ChatScript::oversizedEvent(std::size_t units)
{
    ChatScript script;
    script.pieces.emplace_back("data: ");
    constexpr std::size_t kPiece = 64 * 1024;
    for (std::size_t written = 0; written < units; written += kPiece)
        script.pieces.emplace_back(std::min(kPiece, units - written), 'a');
    script.pieces.emplace_back("\n\n");
    script.pieces.emplace_back("data: {\"type\":\"END\",\"content\":\"\"}\n\n");
    return script;
}

// The routes capture this, so the object must stay at its address. POST is registered with a
// content reader, which lets the body be read slowly and uploads be parsed as they arrive; for the
// other methods the server has read the body before the lambda runs.
CoreApiBackend::CoreApiBackend(int receiveBufferBytes)
    : m_state(std::make_shared<State>())
    , m_backend(std::make_unique<TestBackend>(receiveBufferBytes))
{
    auto &server = m_backend->server();
    // One request per connection: a kept-alive connection would hold the server's shutdown for
    // the whole keep-alive time-out.
    server.set_keep_alive_max_count(1);
    const auto plain = [this](const httplib::Request &request, httplib::Response &response) {
        handle(request, response, request.body);
    };
    server.Get(".*", plain);
    server.Put(".*", plain);
    server.Patch(".*", plain);
    server.Delete(".*", plain);
    server.Post(".*", [this](const httplib::Request &request, httplib::Response &response,
                             const httplib::ContentReader &reader) {
        const std::string path = rawPath(request);
        if (path == "/resources/files" || path == "/resources/recordings") {
            handleUpload(request, response, reader);
            return;
        }
        std::string body;
        // Read once per request, so a later setBodyReadPause() affects the next request and not
        // one already being read.
        const auto [pause, fullSpeedTail] = readPacing();
        ReadThrottle throttle(pause, contentLength(request), fullSpeedTail);
        reader([&](const char *data, std::size_t length) {
            body.append(data, length);
            throttle.consumed(length);
            return true;
        });
        handle(request, response, std::move(body));
    });
}

CoreApiBackend::~CoreApiBackend()
{
    {
        // A held or pausing chat answer would keep the server's threads from ending.
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->chatWake.notify_all();
    // Stops the server here, while State and the other members still exist, because requests in
    // progress use them through this.
    m_backend.reset();
}

void CoreApiBackend::queueChatAnswer(ChatScript script)
{
    std::lock_guard lock(m_state->mutex);
    m_state->chatScripts.push_back(std::move(script));
}

// Only frees answers that are already waiting. A test should see heldChatAnswers() rise first,
// since a release that comes before the hold is reached does nothing for it.
void CoreApiBackend::releaseChatHold()
{
    {
        std::lock_guard lock(m_state->mutex);
        ++m_state->releaseGeneration;
    }
    m_state->chatWake.notify_all();
}

int CoreApiBackend::heldChatAnswers() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->heldChatAnswers;
}

// Counts failed writes of scripted answers, so a client that leaves during a gap or a hold is
// noticed only when the next piece is written.
int CoreApiBackend::chatStreamsClosedByClient() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->chatClosedByClient;
}

int CoreApiBackend::chatStreamsCompleted() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->chatCompleted;
}

QString CoreApiBackend::baseUrl() const
{
    return m_backend->baseUrl().toString();
}

int CoreApiBackend::port() const
{
    return m_backend->port();
}

// The route must be spelled like its template in the table, because handle() looks it up as a
// plain string.
void CoreApiBackend::setResponse(const std::string &method, const std::string &route, CannedResponse response)
{
    std::lock_guard lock(m_state->mutex);
    m_state->handlers.erase({method, route});
    m_state->responses[{method, route}] = std::move(response);
}

// The route may also be a template outside the table, which then gets answers only through this
// handler. An open route skips the bearer check, and setting the handler again without open ends
// that.
void CoreApiBackend::setHandler(const std::string &method, const std::string &route, RouteHandler handler, bool open)
{
    std::lock_guard lock(m_state->mutex);
    m_state->responses.erase({method, route});
    m_state->handlers[{method, route}] = std::move(handler);
    if (open)
        m_state->openRoutes.insert({method, route});
    else
        m_state->openRoutes.erase({method, route});
}

void CoreApiBackend::setChatHandler(ChatHandler handler)
{
    std::lock_guard lock(m_state->mutex);
    m_state->chatHandler = std::move(handler);
}

// Stands in for table routes that have no response of their own. Paths outside the table do not
// use it and end in a 404 unless a handler takes them.
void CoreApiBackend::setDefaultResponse(CannedResponse response)
{
    std::lock_guard lock(m_state->mutex);
    m_state->defaultResponse = std::move(response);
}

void CoreApiBackend::setChatEvents(std::vector<std::string> events, std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_state->mutex);
    m_state->chatEvents = std::move(events);
    m_state->chatDelay = delay;
}

// An empty function switches the check off. Requests call accepts while they hold the state's
// mutex, so it must not call back into this object, or it would wait for a lock that its own
// thread holds.
void CoreApiBackend::setBearerCheck(std::function<bool(const std::string &)> accepts)
{
    std::lock_guard lock(m_state->mutex);
    m_state->bearerCheck = std::move(accepts);
}

void CoreApiBackend::setBodyReadPause(std::chrono::milliseconds pause, std::size_t fullSpeedTail)
{
    std::lock_guard lock(m_state->mutex);
    m_state->readPause = pause;
    m_state->fullSpeedTail = fullSpeedTail;
}

std::pair<std::chrono::milliseconds, std::size_t> CoreApiBackend::readPacing() const
{
    std::lock_guard lock(m_state->mutex);
    return {m_state->readPause, m_state->fullSpeedTail};
}

int CoreApiBackend::connections() const
{
    return m_backend->connections();
}

std::vector<CoreApiRequest> CoreApiBackend::requests() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

std::vector<ReceivedUpload> CoreApiBackend::uploads() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->uploads;
}

// Forgets what was recorded but keeps the configured responses, handlers and queued scripts.
void CoreApiBackend::clear()
{
    std::lock_guard lock(m_state->mutex);
    m_state->requests.clear();
    m_state->uploads.clear();
}

void CoreApiBackend::handle(const httplib::Request &request, httplib::Response &response, std::string body)
{
    CoreApiRequest recorded;
    recorded.method = request.method;
    recorded.path = rawPath(request);
    recorded.target = request.target;
    for (const auto &[key, value] : request.headers)
        recorded.headers.emplace(key, value);
    recorded.body = std::move(body);
    for (const auto &[key, value] : request.params)
        recorded.query.emplace(key, value);

    // Points into the table that routes() returns, so that table has to outlive this call.
    const CoreApiRoute *best = nullptr;
    for (const auto &route : routes()) {
        if (route.method != request.method)
            continue;
        if (auto params = matchRoute(route.path, recorded.path)) {
            // Strictly greater, so among templates with equally many literal segments the one
            // listed first stays.
            if (!best || literalSegments(route.path) > literalSegments(best->path)) {
                best = &route;
                recorded.pathParams = std::move(*params);
            }
        }
    }

    CannedResponse canned;
    std::optional<ChatScript> script;
    std::vector<std::string> chatEvents;
    std::chrono::milliseconds chatDelay{0};
    RouteHandler handler;
    ChatHandler chatHandler;
    const bool isChat = request.method == "POST" && recorded.path == "/chat";
    bool refused = false;
    {
        std::lock_guard lock(m_state->mutex);
        // The verdict is only noted here. A refused request is still matched and recorded, so a
        // test can look at it.
        refused = m_state->bearerCheck && !bearerAccepted(request, m_state->bearerCheck);
        if (!best && !isChat) {
            // Paths outside the table answer only through a handler of their own.
            for (const auto &[key, candidate] : m_state->handlers) {
                if (key.first != request.method)
                    continue;
                // Here the first match in the map's order wins, without the count of literal
                // segments used for the table.
                if (auto params = matchRoute(key.second, recorded.path)) {
                    recorded.route = key.second;
                    recorded.pathParams = std::move(*params);
                    handler = candidate;
                    break;
                }
            }
        }
        // Needs the route found just above, which is why the handlers are searched before this
        // check.
        if (m_state->openRoutes.count({request.method, best ? best->path : recorded.route}))
            refused = false;
        if (best) {
            recorded.route = best->path;
            const auto found = m_state->responses.find({best->method, best->path});
            canned = found != m_state->responses.end() ? found->second : m_state->defaultResponse;
            const auto own = m_state->handlers.find({best->method, best->path});
            if (own != m_state->handlers.end())
                handler = own->second;
        } else if (isChat) {
            recorded.route = "/chat";
            const auto found = m_state->responses.find({"POST", "/chat"});
            if (found != m_state->responses.end())
                canned = found->second;
            chatEvents = m_state->chatEvents;
            chatDelay = m_state->chatDelay;
            if (!m_state->chatScripts.empty()) {
                // Taken out under the lock, so two chat requests at the same time cannot get the
                // same script.
                script = std::move(m_state->chatScripts.front());
                m_state->chatScripts.pop_front();
            } else {
                chatHandler = m_state->chatHandler;
            }
        }
        // Recorded before the answer is written, so once the client has its answer the request is
        // in the list.
        m_state->requests.push_back(recorded);
    }
    if (refused) {
        response.status = 401;
        response.set_header("WWW-Authenticate", "Bearer");
        return;
    }
    // Handlers take their own locks: they run with this one released.
    if (chatHandler)
        script = chatHandler(recorded);
    // From here the first source that applies wins: a handler, then a script, then the default
    // chat events, and last the canned response.
    if (handler) {
        writeCanned(response, handler(recorded));
        return;
    }
    if (script) {
        streamScript(response, std::move(*script), m_state);
        return;
    }
    // A canned response for the chat route with another status or a fault skips the events and
    // goes to writeCanned(), which lets a test make the chat fail.
    if (isChat && canned.status == 200 && canned.fault == CannedResponse::Fault::None) {
        TestBackend::streamEvents(response, std::move(chatEvents), chatDelay);
        return;
    }
    if (!best && !isChat) {
        response.status = 404;
        return;
    }
    writeCanned(response, canned);
}

void CoreApiBackend::handleUpload(const httplib::Request &request, httplib::Response &response,
                                  const httplib::ContentReader &reader)
{
    ReceivedUpload upload;
    upload.path = rawPath(request);
    upload.authorization = request.get_header_value("Authorization");
    upload.contentType = request.get_header_value("Content-Type");
    // These two carry the current part from its header callback to the data callback, which may
    // run several times for one part.
    std::string current;
    bool inFile = false;
    const auto [pause, fullSpeedTail] = readPacing();
    ReadThrottle throttle(pause, contentLength(request), fullSpeedTail);
    // Parts are consumed as they arrive: field values are small and kept, file bytes only counted.
    const bool ok = reader(
        [&](const httplib::MultipartFormData &part) {
            current = part.name;
            inFile = !part.filename.empty();
            if (inFile) {
                upload.fileField = part.name;
                upload.fileName = part.filename;
                upload.fileContentType = part.content_type;
            }
            return true;
        },
        [&](const char *data, std::size_t length) {
            throttle.consumed(length);
            if (inFile) {
                upload.fileBytes += length;
                // A plain sum of byte values, so the bytes 65 and 66 give 131. It shows missing or
                // changed data but not a changed order. The cast keeps bytes above 127 from
                // counting as negative.
                for (std::size_t i = 0; i < length; ++i)
                    upload.fileChecksum += static_cast<unsigned char>(data[i]);
            } else {
                upload.fields[current].append(data, length);
            }
            return true;
        });

    CoreApiRequest recorded;
    recorded.method = request.method;
    recorded.path = upload.path;
    recorded.target = request.target;
    recorded.route = upload.path;
    for (const auto &[key, value] : request.headers)
        recorded.headers.emplace(key, value);
    CannedResponse canned;
    canned.status = 201;
    canned.body = R"({"id":"uploaded"})";
    bool refused = false;
    {
        std::lock_guard lock(m_state->mutex);
        refused = m_state->bearerCheck && !bearerAccepted(request, m_state->bearerCheck);
        m_state->requests.push_back(recorded);
        // Only an upload that was read to its end and accepted is listed here, while the request
        // itself is recorded in every case.
        if (ok && !refused)
            m_state->uploads.push_back(upload);
        // Uploads look at canned responses only; a handler set for these paths is not asked, and
        // without a response the answer is the 201 above.
        const auto found = m_state->responses.find({"POST", upload.path});
        if (found != m_state->responses.end())
            canned = found->second;
    }
    if (refused) {
        response.status = 401;
        response.set_header("WWW-Authenticate", "Bearer");
        return;
    }
    if (!ok) {
        response.status = 400;
        return;
    }
    writeCanned(response, canned);
}

// Written on the server's thread: pieces after their gap, a hold, a drop.
void CoreApiBackend::streamScript(httplib::Response &response, ChatScript script, std::shared_ptr<State> state)
{
    // A status other than 200 is sent as an ordinary JSON answer, and the pieces, holds and drops
    // of the script are ignored.
    if (script.status != 200) {
        response.status = script.status;
        response.set_content(script.errorBody, "application/json");
        return;
    }
    auto shared = std::make_shared<ChatScript>(std::move(script));
    response.set_header("Cache-Control", "no-cache");
    response.set_chunked_content_provider(
        "text/event-stream",
        [shared, state, next = std::size_t{0}, held = false](std::size_t, httplib::DataSink &sink) mutable {
            std::unique_lock lock(state->mutex);
            // With holdBefore = 2, pieces 0 and 1 go out and the stream then waits. A value equal
            // to the number of pieces holds back just the end of the body. When hold and drop name
            // the same index, the hold comes first.
            if (shared->holdBefore && next == *shared->holdBefore && !held) {
                held = true;
                ++state->heldChatAnswers;
                const std::uint64_t generation = state->releaseGeneration;
                // Waiting gives up the mutex, so other requests and the test's own calls go on
                // meanwhile.
                state->chatWake.wait(lock, [&] { return state->stopping || state->releaseGeneration != generation; });
                --state->heldChatAnswers;
            }
            if (shared->dropAfter && next == *shared->dropAfter)
                return false;  // the connection closes without the body's end
            if (next >= shared->pieces.size()) {
                // Counted before the end is sent, so a client that has seen the stream finish also
                // finds it in the count.
                ++state->chatCompleted;
                lock.unlock();
                sink.done();
                return true;
            }
            if (shared->gap.count() > 0)
                state->chatWake.wait_for(lock, shared->gap, [&] { return state->stopping; });
            // The write may block on a slow client, and holding the mutex through it would stop
            // the other requests.
            lock.unlock();
            const std::string &piece = shared->pieces[next++];
            if (!sink.write(piece.data(), piece.size())) {
                std::lock_guard recordLock(state->mutex);
                ++state->chatClosedByClient;
                return false;
            }
            return true;
        });
}

}  // namespace dorvo::test
