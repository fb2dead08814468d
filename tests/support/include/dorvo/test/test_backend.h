#pragma once

#include <QUrl>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Response;
}  // namespace httplib

namespace dorvo::test {

/// One request as the stand-in backend received it.
struct RecordedRequest {
    std::string method;
    std::string path;                                 ///< path without the query
    std::string target;                               ///< path with the query, as sent
    std::multimap<std::string, std::string> headers;  ///< header names as sent
    std::string body;

    /// The first value of a header (case-insensitive name), or empty.
    std::string header(const std::string &name) const;
    bool hasHeader(const std::string &name) const;
};

/// The local stand-in backend: an HTTP server on 127.0.0.1 with an ephemeral port, started in
/// the test's process. Routes are added on server() before the first request; every request is
/// recorded for the test to inspect.
class TestBackend {
public:
    /// `receiveBufferBytes` > 0 fixes the kernel's receive buffer of every connection (no
    /// auto-tuning): a test of a slow reader then knows how much of a body can wait in it.
    explicit TestBackend(int receiveBufferBytes = 0);
    ~TestBackend();
    TestBackend(const TestBackend &) = delete;
    TestBackend &operator=(const TestBackend &) = delete;

    int port() const { return m_port; }
    /// "http://127.0.0.1:<port>"
    QUrl baseUrl() const;

    httplib::Server &server() { return *m_server; }

    /// The requests handled so far, oldest first (recorded before their answers are sent).
    std::vector<RecordedRequest> requests() const;
    void clearRequests();
    /// TCP connections accepted so far, whether or not a request arrived on them.
    int connections() const { return m_connections.load(); }

    /// Answers with a server-sent event stream that writes each event (already framed, e.g.
    /// "data: {...}\n\n") after `delay`, then ends the body.
    static void streamEvents(httplib::Response &response, std::vector<std::string> events,
                             std::chrono::milliseconds delay);

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::vector<RecordedRequest> m_requests;
};

/// A TCP listener on 127.0.0.1 that accepts connections and then never says or reads a thing:
/// an https URL pointed at it never finishes the TLS handshake, an http request never gets an
/// answer, and a large body stops flowing once the socket buffers are full.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;

    int port() const { return m_port; }
    /// Connections accepted so far.
    int connections() const { return m_connections.load(); }

private:
    int m_socket = -1;
    int m_port = 0;
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_stopping{false};
    std::vector<int> m_accepted;  // kept open until the end, touched by the accept thread only
    std::thread m_thread;
};

/// A small HTTP server on 127.0.0.1 that keeps each request exactly as it came over the wire
/// (its header lines in their order, which cpp-httplib does not keep), answers every request
/// with the same bytes and closes the connection.
class RawHttpRecorder {
public:
    /// `response`: the whole answer, status line and headers included.
    explicit RawHttpRecorder(std::string response);
    ~RawHttpRecorder();
    RawHttpRecorder(const RawHttpRecorder &) = delete;
    RawHttpRecorder &operator=(const RawHttpRecorder &) = delete;

    /// "http://127.0.0.1:<port>"
    QUrl baseUrl() const;

    /// One request as sent: the request line, the header lines in order, the body.
    struct Request {
        std::string requestLine;
        std::vector<std::string> headerLines;
        std::string body;
    };
    /// The requests received so far, oldest first.
    std::vector<Request> requests() const;

private:
    void serve(int socket);

    std::string m_response;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::thread m_thread;
};

}  // namespace dorvo::test
