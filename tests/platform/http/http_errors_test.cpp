/*
 * Checks two properties of request failures: a connection that never gets established ends as
 * ErrorKind::ConnectTimeout, and the text of an HttpError keeps sensitive content out. The first
 * test needs a peer that neither accepts nor refuses, so it fills the backlog of a loopback
 * listener and then sends to it with a 300 ms connect limit. The second builds its HttpError by
 * hand, without a network, and searches the message and the stack trace together.
 */
#include "dorvo/http/http_client.h"
#include "dorvo/test/run_task.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

using namespace dorvo::http;
using dorvo::test::runTask;

namespace {

/// A listening socket whose accept queue is full, so a further connection never completes.
class SaturatedListener {
public:
    SaturatedListener()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero here, so bind picks a free one; getsockname reads it back into the
        // same struct, which the fillers then connect to.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 0);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        for (int i = 0; i < 4; ++i) {
            // Non-blocking, because a connect that finds the queue full would otherwise hold up
            // the constructor.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
            // The descriptors stay open until the destructor, so the fillers last as long as the
            // listener.
            m_fillers.push_back(fd);
        }
    }
    ~SaturatedListener()
    {
        for (int fd : m_fillers)
            ::close(fd);
        ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::vector<int> m_fillers;
};

}  // namespace

TEST(HttpErrors, ConnectTimeout)
{
    SaturatedListener listener;
    RequestScope scope;
    BaseOptions options;
    options.connectTimeout = std::chrono::milliseconds(300);
    HttpClient client(options);
    // A request without a body shows its connect phase only over TLS (see ReplyWatch).
    client.setBaseUrl(QStringLiteral("https://127.0.0.1:%1").arg(listener.port()));
    RequestOptions request;
    request.path = "/spaces";
    try {
        runTask(client.send(request, scope));
        FAIL() << "expected a connect time-out";
    } catch (const HttpError &error) {
        EXPECT_EQ(error.kind(), ErrorKind::ConnectTimeout);
    }
}

TEST(HttpErrors, TextFormNeverCarriesHeadersBodiesOrQuery)
{
    RequestOptions options;
    options.method = "PUT";
    options.path = "/users/me/name";
    options.query = {{"pageToken", std::string("secret-query")}};
    // Each place that can hold private data gets its own marker, so a failing check names the part
    // that leaked.
    options.headers.set("Authorization", "Bearer secret-token");
    options.body = nlohmann::ordered_json{{"firstName", "secret-body"}};
    Response response;
    response.statusCode = 500;
    response.data = "secret-response";
    const HttpError error(ErrorKind::BadResponse, options, response, std::nullopt, "The request failed.");
    const std::string text = std::string(error.what()) + error.stackTrace();
    for (const char *secret : {"secret-token", "secret-body", "secret-query", "secret-response"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    // The path must still be there; without this check an empty text would pass.
    EXPECT_NE(text.find("/users/me/name"), std::string::npos);
}
