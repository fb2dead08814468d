/*
 * Serves scripted HTTP answers by path from a local server, so that tests can fetch images that
 * arrive late, byte by byte, as a redirect or not at all. Server threads and the test share one
 * mutex-guarded state, which holds the answers and a stop flag. A path without an answer gets a
 * 404.
 */
#include "dorvo/test/image_host.h"

#include <httplib.h>

#include <QBuffer>
#include <QImage>

namespace dorvo::test {

// The wait releases the mutex, so other requests and set() go on meanwhile. False means the host
// is shutting down and the caller must give up.
bool ImageHost::Shared::pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(mutex);
    wake.wait_for(lock, duration, [this] { return stopping; });
    return !stopping;
}

ImageHost::ImageHost()
    : m_shared(std::make_shared<Shared>())
    , m_backend(std::make_unique<TestBackend>())
{
    std::shared_ptr<Shared> shared = m_shared;
    m_backend->server().Get(".*", [shared](const httplib::Request &request, httplib::Response &response) {
        // No keep-alive: a connection left open would hold up the host's end by seconds.
        response.set_header("Connection", "close");
        Answer answer;
        {
            std::lock_guard lock(shared->mutex);
            // The path excludes the query, so an answer set for "/a.png" also serves
            // "/a.png?size=2".
            const auto it = shared->answers.find(request.path);
            if (it == shared->answers.end()) {
                response.status = 404;
                response.set_content("not found", "text/plain");
                return;
            }
            // Copied so the lock can end here: pause() takes the same mutex and would deadlock
            // otherwise.
            answer = it->second;
        }
        if (answer.delay.count() > 0 && !shared->pause(answer.delay))
            return;
        response.status = answer.status;
        if (!answer.location.empty())
            response.set_header("Location", answer.location);
        if (answer.trickle.count() > 0) {
            auto body = std::make_shared<std::string>(answer.body);
            // Each call sends one byte after a full gap, so 3 bytes at 10 ms take at least 30 ms.
            // Returning false aborts the transfer.
            response.set_content_provider(
                body->size(), answer.contentType.empty() ? "application/octet-stream" : answer.contentType,
                [shared, body, gap = answer.trickle](size_t offset, size_t, httplib::DataSink &sink) {
                    if (!shared->pause(gap))
                        return false;
                    return sink.write(body->data() + offset, 1);
                });
            return;
        }
        response.body = answer.body;
        if (!answer.contentType.empty())
            response.set_header("Content-Type", answer.contentType);
    });
}

ImageHost::~ImageHost()
{
    {
        std::lock_guard lock(m_shared->mutex);
        // Set under the mutex, so a handler about to wait cannot miss the wake-up that follows.
        m_shared->stopping = true;
    }
    m_shared->wake.notify_all();
    m_backend.reset();
}

QString ImageHost::url(const std::string &pathAndQuery) const
{
    return m_backend->baseUrl().toString() + QString::fromStdString(pathAndQuery);
}

void ImageHost::set(const std::string &path, Answer answer)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->answers[path] = std::move(answer);
}

ImageHost::Answer ImageHost::png(int width, int height)
{
    Answer answer;
    answer.contentType = "image/png";
    answer.body = pngBytes(width, height);
    return answer;
}

// A zero or negative size makes a null image, which cannot be saved, so the result is empty.
std::string ImageHost::pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::vector<RecordedRequest> ImageHost::requests() const
{
    return m_backend->requests();
}

std::vector<RecordedRequest> ImageHost::requestsFor(const std::string &path) const
{
    std::vector<RecordedRequest> matching;
    for (RecordedRequest &request : m_backend->requests()) {
        if (request.path == path)
            matching.push_back(std::move(request));
    }
    return matching;
}

}  // namespace dorvo::test
