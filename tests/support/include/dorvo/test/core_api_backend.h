#pragma once

#include "dorvo/test/test_backend.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
class ContentReader;
struct Request;
struct Response;
}  // namespace httplib

namespace dorvo::test {

/// How the stand-in core API answers one route.
struct CannedResponse {
    enum class Fault {
        None,            ///< answer normally
        DropConnection,  ///< send the headers, then close the connection mid-body
        SlowBody,        ///< send the body in pieces, `delay` apart
        SlowHeaders,     ///< wait `delay` before answering at all
        Redirect,        ///< answer 302 with Location `location`
    };
    int status = 200;
    std::string contentType = "application/json";  ///< empty: no Content-Type header
    std::string body;
    Fault fault = Fault::None;
    std::chrono::milliseconds delay{0};
    std::string location;

    /// A 302 to `target`.
    static CannedResponse redirectTo(std::string target)
    {
        CannedResponse r;
        r.fault = Fault::Redirect;
        r.location = std::move(target);
        return r;
    }
    /// Headers, then the connection closes mid-body.
    static CannedResponse droppedConnection()
    {
        CannedResponse r;
        r.fault = Fault::DropConnection;
        return r;
    }
    /// An empty 200 answered only after `wait`.
    static CannedResponse afterDelay(std::chrono::milliseconds wait) { return afterDelay(wait, CannedResponse()); }
    /// `response` answered only after `wait`.
    static CannedResponse afterDelay(std::chrono::milliseconds wait, CannedResponse response)
    {
        response.fault = Fault::SlowHeaders;
        response.delay = wait;
        return response;
    }
    /// `content` sent in pieces, `gap` apart.
    static CannedResponse inPieces(std::string content, std::chrono::milliseconds gap)
    {
        CannedResponse r;
        r.fault = Fault::SlowBody;
        r.body = std::move(content);
        r.delay = gap;
        return r;
    }
};

/// One scripted answer of POST "/chat": the stand-in writes it for one stream.
struct ChatScript {
    int status = 200;
    /// For a status other than 200: the body, sent whole as application/json.
    std::string errorBody;
    /// Raw bytes of the answer, each written as one piece after `gap`: a test decides what can
    /// arrive in one read (pieces may still be joined on the way).
    std::vector<std::string> pieces;
    std::chrono::milliseconds gap{0};
    /// Close the connection, without the end of the body, once this many pieces are out.
    std::optional<std::size_t> dropAfter;
    /// Wait before writing piece k until releaseChatHold() (or the backend's end).
    std::optional<std::size_t> holdBefore;

    /// Framed events ("data: ...\n\n"), one piece each.
    static ChatScript events(std::vector<std::string> framed, std::chrono::milliseconds gap = {})
    {
        ChatScript script;
        script.pieces = std::move(framed);
        script.gap = gap;
        return script;
    }
    /// An error answer with a JSON body.
    static ChatScript errorStatus(int status, std::string jsonBody)
    {
        ChatScript script;
        script.status = status;
        script.errorBody = std::move(jsonBody);
        return script;
    }
    /// One event whose data is `units` letters, written in 64 KiB pieces, then an END event.
    static ChatScript oversizedEvent(std::size_t units);
};

/// A request as the core API received it, with the route template it matched ("" for none).
struct CoreApiRequest : RecordedRequest {
    std::string route;
    std::map<std::string, std::string> pathParams;  ///< still percent-encoded, as sent
    std::multimap<std::string, std::string> query;  ///< decoded query pairs, repeated names kept in order

    /// The first value of a query name, or none.
    std::optional<std::string> queryValue(const std::string &name) const;
    /// Every value of a query name, in the order sent.
    std::vector<std::string> queryValues(const std::string &name) const;
};

/// Computes the answer of a route from its request (on a server thread).
using RouteHandler = std::function<CannedResponse(const CoreApiRequest &request)>;
/// Computes the answer of one POST "/chat" from its request (on a server thread).
using ChatHandler = std::function<ChatScript(const CoreApiRequest &request)>;

/// A multipart upload as the core API received it; the file's bytes are counted, never kept.
struct ReceivedUpload {
    std::string path;
    std::string authorization;
    std::string contentType;
    std::map<std::string, std::string> fields;
    std::string fileField;
    std::string fileName;
    std::string fileContentType;
    std::uint64_t fileBytes = 0;
    std::uint64_t fileChecksum = 0;  ///< sum of all file bytes, to check content without keeping it
};

/// One route of the core API: method and path template with {placeholders}.
struct CoreApiRoute {
    std::string method;
    std::string path;
};

/// The local stand-in of the core API: every endpoint route, the chat event stream on POST
/// "/chat" and both multipart uploads, on 127.0.0.1 with an ephemeral port. Tests set answers
/// per route and inspect what arrived. Handlers run on the server's threads; every accessor locks.
class CoreApiBackend {
public:
    /// `receiveBufferBytes`: see TestBackend.
    explicit CoreApiBackend(int receiveBufferBytes = 0);
    ~CoreApiBackend();
    CoreApiBackend(const CoreApiBackend &) = delete;
    CoreApiBackend &operator=(const CoreApiBackend &) = delete;

    /// "http://127.0.0.1:<port>"
    QString baseUrl() const;
    int port() const;

    /// The 63 endpoint routes the backend serves (the uploads and "/chat" come on top).
    static const std::vector<CoreApiRoute> &routes();

    /// The answer for a route, e.g. ("GET", "/chat/threads/{chatThreadId}").
    void setResponse(const std::string &method, const std::string &route, CannedResponse response);
    /// Answers a route, of the table or any other path template, by calling `handler` with each
    /// request. For a route of the table, whichever of setResponse and setHandler came last answers.
    /// `open`: the bearer check of setBearerCheck does not apply (pictures and signed file links,
    /// which a client fetches without its token).
    void setHandler(const std::string &method, const std::string &route, RouteHandler handler, bool open = false);
    /// Answers the chat streams that find the queue of queueChatAnswer empty, in place of the
    /// events of setChatEvents.
    void setChatHandler(ChatHandler handler);
    /// The answer for every route that has none of its own (default: 200, JSON content type, empty body).
    void setDefaultResponse(CannedResponse response);
    /// The server-sent events (already framed) of the next chat streams, written `delay` apart.
    void setChatEvents(std::vector<std::string> events, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    /// One event of every kind the chat stream knows, framed as "data: <json>\n\n".
    static std::vector<std::string> sampleChatEvents();
    /// Queues the answer of one more chat stream; queued answers go first, one per stream, and
    /// the events of setChatEvents answer once the queue is empty.
    void queueChatAnswer(ChatScript script);
    /// Lets every held chat answer go on.
    void releaseChatHold();
    /// Chat answers waiting at their hold now.
    int heldChatAnswers() const;
    /// Chat answers that the client left before their end (a write found the connection closed).
    int chatStreamsClosedByClient() const;
    /// Chat answers written to their end.
    int chatStreamsCompleted() const;

    /// Answers 401 (no body) to every request whose "Authorization" is not "Bearer " followed by a
    /// token that `accepts` takes; without a check (the default) no request is refused.
    void setBearerCheck(std::function<bool(const std::string &token)> accepts);

    /// Reads request bodies slowly: a pause of `pause` after every 256 KiB (none by default), so a
    /// large body takes a while to go through without any long silence. The last `fullSpeedTail`
    /// bytes of a body (by its Content-Length) are read without pauses.
    void setBodyReadPause(std::chrono::milliseconds pause, std::size_t fullSpeedTail = 0);
    /// TCP connections accepted so far.
    int connections() const;

    /// Requests received so far (uploads included, without their bodies), oldest first.
    std::vector<CoreApiRequest> requests() const;
    /// Uploads received so far, oldest first.
    std::vector<ReceivedUpload> uploads() const;
    /// Forgets the requests and uploads received so far.
    void clear();

private:
    struct State;
    static void streamScript(httplib::Response &response, ChatScript script, std::shared_ptr<State> state);
    std::pair<std::chrono::milliseconds, std::size_t> readPacing() const;
    void handle(const httplib::Request &request, httplib::Response &response, std::string body);
    void handleUpload(const httplib::Request &request, httplib::Response &response,
                      const httplib::ContentReader &reader);

    std::shared_ptr<State> m_state;
    std::unique_ptr<TestBackend> m_backend;
};

}  // namespace dorvo::test
