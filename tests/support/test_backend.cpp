/*
 * Provides loopback servers for tests, each on a port the system picks and with its own background
 * thread. One wraps an httplib server and records each routed request under a mutex, one accepts
 * connections and stays silent, and one reads raw bytes and replies with a fixed response.
 * Constructors return once the socket is listening, so a client can connect straight away.
 * Destructors stop the thread and join it before the sockets it uses go away. Recorded requests
 * are handed out as copies, which stay valid while the server goes on recording.
 */
#include "dorvo/test/test_backend.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

namespace dorvo::test {

namespace {

// Strings of different length are unequal, because both ends are given. The casts matter:
// std::tolower is undefined for negative values, which a plain char can hold for bytes above 127.
bool equalsIgnoringCase(const std::string &a, const std::string &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The server hands every accepted socket to its task queue: counting there counts connections,
// including those on which no request ever arrives.
class CountingTaskQueue : public httplib::TaskQueue {
public:
    // The counter belongs to the caller and must outlive the queue; it is atomic because the
    // accepting thread raises it while others may read it.
    explicit CountingTaskQueue(std::atomic<int> &counter)
        : m_pool(CPPHTTPLIB_THREAD_POOL_COUNT)
        , m_counter(counter)
    {
    }
    void enqueue(std::function<void()> fn) override
    {
        ++m_counter;
        m_pool.enqueue(std::move(fn));
    }
    void shutdown() override { m_pool.shutdown(); }

private:
    httplib::ThreadPool m_pool;
    std::atomic<int> &m_counter;
};

/// A listening socket on 127.0.0.1 with an ephemeral port: (socket, port); `what` names the
/// listener in the error.
std::pair<int, int> listenOnLoopback(const std::string &what)
{
    const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so parallel test runs do not collide.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    // The steps run in order and stop at the first failure. getsockname comes last and overwrites
    // address with the port actually assigned.
    if (listening < 0 || ::bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        ::listen(listening, 16) != 0 ||
        ::getsockname(listening, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        // The descriptor has no owner yet, so it is closed before throwing.
        if (listening >= 0)
            ::close(listening);
        throw std::runtime_error(what + " could not bind to 127.0.0.1");
    }
    return {listening, ntohs(address.sin_port)};
}

}  // namespace

// Returns the first match in the container's order. An absent header and one with an empty value
// both give an empty string; hasHeader tells them apart.
std::string RecordedRequest::header(const std::string &name) const
{
    for (const auto &[key, value] : headers) {
        if (equalsIgnoringCase(key, name))
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(const std::string &name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto &entry) { return equalsIgnoringCase(entry.first, name); });
}

// A receiveBufferBytes of zero or less keeps the library's default socket options. All handlers
// are set before the port is bound and the thread starts.
TestBackend::TestBackend(int receiveBufferBytes)
    : m_server(std::make_unique<httplib::Server>())
{
    if (receiveBufferBytes > 0) {
        // Accepted connections inherit the listening socket's buffer size.
        m_server->set_socket_options([receiveBufferBytes](socket_t socket) {
            // Setting this callback replaces the library's own, so address reuse has to be
            // switched on here as well.
            const int on = 1;
            ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
            ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof(receiveBufferBytes));
        });
    }
    // The server takes ownership of the raw pointer and deletes the queue when listening ends.
    m_server->new_task_queue = [this] { return new CountingTaskQueue(m_connections); };
    // Recorded after the route's handler has read the body but before the answer is written, so
    // a client that has its answer always finds its request recorded.
    m_server->set_post_routing_handler([this](const httplib::Request &request, httplib::Response &) {
        // The empty braces stand for the headers, which are copied one by one below because the
        // library keeps them in its own container type.
        RecordedRequest recorded{request.method, request.path, request.target, {}, request.body};
        for (const auto &[key, value] : request.headers)
            recorded.headers.emplace(key, value);
        // Handlers run on pool threads, so the list is locked against other handlers and against
        // requests() and clearRequests(). The copy is built before locking, to hold the lock
        // briefly.
        std::lock_guard lock(m_mutex);
        m_requests.push_back(std::move(recorded));
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("stand-in backend could not bind to 127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // The socket already listens after binding, so early connections queue; still, wait for
    // the accept loop so a test's first request is not raced against thread start-up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!m_server->is_running()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("stand-in backend did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// stop() makes listen_after_bind return, which lets the join finish. The thread uses m_server, so
// it has to end before the members are destroyed.
TestBackend::~TestBackend()
{
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

QUrl TestBackend::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

std::vector<RecordedRequest> TestBackend::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void TestBackend::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

void TestBackend::streamEvents(httplib::Response &response, std::vector<std::string> events,
                               std::chrono::milliseconds delay)
{
    // The provider runs after the route handler has returned, so the events live in a shared
    // vector that the provider keeps alive.
    auto shared = std::make_shared<std::vector<std::string>>(std::move(events));
    response.set_header("Cache-Control", "no-cache");
    // The library calls the provider repeatedly, and each call sends one event. With two events,
    // calls one and two each wait for the delay and write, and the third ends the stream without
    // waiting. A failed write returns false, which cancels the response.
    response.set_chunked_content_provider(
        "text/event-stream", [shared, delay, next = std::size_t{0}](std::size_t, httplib::DataSink &sink) mutable {
            if (next >= shared->size()) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(delay);
            const std::string &event = (*shared)[next++];
            return sink.write(event.data(), event.size());
        });
}

// Accepts connections but never reads from them or answers, so a client sees an open connection on
// which nothing comes back.
SilentListener::SilentListener()
{
    std::tie(m_socket, m_port) = listenOnLoopback("silent listener");
    m_thread = std::thread([this] {
        while (!m_stopping) {
            pollfd ready{m_socket, POLLIN, 0};
            // The 20 ms limit lets the loop check m_stopping regularly; a plain blocking accept
            // would hang the destructor's join.
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            const int accepted = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted >= 0) {
                // Kept open until destruction, since closing it would show the client an end of
                // stream instead of silence. Only this thread touches the list until it has been
                // joined, so it needs no lock.
                m_accepted.push_back(accepted);
                ++m_connections;
            }
        }
    });
}

SilentListener::~SilentListener()
{
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    for (int socket : m_accepted)
        ::close(socket);
    if (m_socket >= 0)
        ::close(m_socket);
}

// Serves one connection at a time on its single thread and closes each after one response, so
// further clients wait in the listen queue.
RawHttpRecorder::RawHttpRecorder(std::string response)
    : m_response(std::move(response))
{
    std::tie(m_socket, m_port) = listenOnLoopback("raw recorder");
    m_thread = std::thread([this] {
        while (!m_stopping) {
            pollfd ready{m_socket, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            const int accepted = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted >= 0) {
                serve(accepted);
                ::close(accepted);
            }
        }
    });
}

RawHttpRecorder::~RawHttpRecorder()
{
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket >= 0)
        ::close(m_socket);
}

QUrl RawHttpRecorder::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

std::vector<RawHttpRecorder::Request> RawHttpRecorder::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void RawHttpRecorder::serve(int socket)
{
    // Reads the head, then as many body bytes as Content-Length names; gives up after 5 s of silence.
    std::string received;
    std::size_t headEnd = std::string::npos;
    std::size_t bodyLength = 0;
    char buffer[4096];
    while (!m_stopping) {
        // headEnd is where the blank line's "\r\n\r\n" starts, hence the 4. For "POST / HTTP/1.1"
        // with only "Content-Length: 5", headEnd is 34 and the request is complete at 34 + 4 + 5 =
        // 43 bytes. Without a Content-Length, bodyLength stays 0 and the head alone is enough.
        if (headEnd != std::string::npos && received.size() >= headEnd + 4 + bodyLength)
            break;
        pollfd ready{socket, POLLIN, 0};
        if (::poll(&ready, 1, 5000) <= 0)
            return;
        const ssize_t got = ::recv(socket, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return;
        received.append(buffer, static_cast<std::size_t>(got));
        // Searches everything received so far, so a separator split across two reads is still
        // found. The header lines are scanned just once, when the head first becomes complete.
        if (headEnd == std::string::npos && (headEnd = received.find("\r\n\r\n")) != std::string::npos) {
            std::size_t at = received.find("\r\n") + 2;
            while (at < headEnd) {
                const std::size_t end = received.find("\r\n", at);
                const std::string line = received.substr(at, end - at);
                const std::string prefix = "content-length:";
                // The name is compared without regard to case, and std::stoul skips the space
                // after the colon.
                if (line.size() > prefix.size() && equalsIgnoringCase(line.substr(0, prefix.size()), prefix))
                    bodyLength = std::stoul(line.substr(prefix.size()));
                at = end + 2;
            }
        }
    }
    // Reached with an incomplete head when the recorder is stopping; nothing is recorded or
    // answered then.
    if (headEnd == std::string::npos)
        return;
    Request request;
    std::size_t at = received.find("\r\n");
    request.requestLine = received.substr(0, at);
    at += 2;
    // The last header line ends exactly at headEnd, so this stops before the blank line. A request
    // without headers starts past headEnd and skips the loop.
    while (at < headEnd) {
        const std::size_t end = received.find("\r\n", at);
        request.headerLines.push_back(received.substr(at, end - at));
        at = end + 2;
    }
    request.body = received.substr(headEnd + 4, bodyLength);
    {
        // Recorded before the response is sent, so a client that has its answer finds its request
        // in requests().
        std::lock_guard lock(m_mutex);
        m_requests.push_back(std::move(request));
    }
    std::size_t sent = 0;
    while (sent < m_response.size()) {
        // send may take only part of the data, so the loop continues from what was sent.
        // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE that
        // would end the test process.
        const ssize_t wrote = ::send(socket, m_response.data() + sent, m_response.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0)
            break;
        sent += static_cast<std::size_t>(wrote);
    }
    ::shutdown(socket, SHUT_WR);
}

}  // namespace dorvo::test
