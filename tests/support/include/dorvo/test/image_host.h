#pragma once

#include "dorvo/test/test_backend.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dorvo::test {

/// A stand-in web server on 127.0.0.1 for code that fetches pictures: each path answers as the
/// test sets it (a picture, an error, a stall, a trickle, a redirect). Waits end at once when the
/// host goes, so a stalling answer never holds up the end of a test.
class ImageHost {
public:
    /// How one path answers a GET.
    struct Answer {
        int status = 200;
        std::string contentType;  ///< empty: no Content-Type header
        std::string body;
        std::chrono::milliseconds delay{0};    ///< silence before the answer starts
        std::chrono::milliseconds trickle{0};  ///< when set, the body goes out one byte per this gap
        std::string location;                  ///< a Location header (for redirects)
    };

    ImageHost();
    ~ImageHost();
    ImageHost(const ImageHost &) = delete;
    ImageHost &operator=(const ImageHost &) = delete;

    /// "http://127.0.0.1:<port>" followed by `pathAndQuery`.
    QString url(const std::string &pathAndQuery) const;
    /// Sets the answer of a path (without its query); unknown paths answer 404.
    void set(const std::string &path, Answer answer);
    /// A picture answer: a PNG of the given size with the content type "image/png".
    static Answer png(int width = 4, int height = 3);
    /// The bytes of a PNG of the given size.
    static std::string pngBytes(int width = 4, int height = 3);
    /// TCP connections accepted so far (a stalled request is counted before it is answered).
    int connections() const { return m_backend->connections(); }
    /// The requests received so far (each once it has been answered).
    std::vector<RecordedRequest> requests() const;
    /// The requests received for one path.
    std::vector<RecordedRequest> requestsFor(const std::string &path) const;

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        bool stopping = false;
        std::map<std::string, Answer> answers;
        /// Waits up to `duration`; false when the host is going.
        bool pause(std::chrono::milliseconds duration);
    };
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<TestBackend> m_backend;
};

}  // namespace dorvo::test
