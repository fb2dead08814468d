// Feeds a recorded answer body to the stream's pipeline in the recorded pieces, the way the
// client does as bytes arrive, and prints the median throughput of several runs as JSON.
//
//     chat_stream_bench <body file> <piece lengths file> [runs]
//
// The piece lengths file holds one decimal length per line. Written by bench/chat_stream/run.
#include <dorvo/chat/stream/chat_stream_pipeline.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string readFile(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <body> <piece lengths> [runs]\n", argv[0]);
        return 2;
    }
    const std::string body = readFile(argv[1]);
    std::vector<std::string_view> pieces;
    {
        std::istringstream lengths(readFile(argv[2]));
        std::size_t at = 0;
        std::size_t length = 0;
        while (lengths >> length && at < body.size()) {
            pieces.push_back(std::string_view(body).substr(at, length));
            at += length;
        }
        if (at < body.size())
            pieces.push_back(std::string_view(body).substr(at));
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;

    std::vector<double> seconds;
    std::size_t events = 0;
    std::size_t textBytes = 0;
    for (int run = -2; run < runs; ++run) {  // two runs to warm up
        events = 0;
        textBytes = 0;
        const auto start = std::chrono::steady_clock::now();
        dorvo::chat::ChatStreamPipeline pipeline(
            dorvo::chat::ChatStreamOptions{dorvo::chat::kChatStreamMaxEventSize},
            [&](dorvo::api::ChatStreamEventDto &&event) {
                ++events;
                if (event.is<dorvo::api::ChatStreamEventContentDto>())
                    textBytes += event.get<dorvo::api::ChatStreamEventContentDto>().content().size();
            });
        for (const std::string_view piece : pieces)
            pipeline.feed(piece);
        pipeline.finish();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (run >= 0)
            seconds.push_back(elapsed.count());
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    const double mib = static_cast<double>(body.size()) / (1024.0 * 1024.0);
    std::printf("{\"bytes\": %zu, \"pieces\": %zu, \"events\": %zu, \"textBytes\": %zu, \"medianSeconds\": %.6f, "
                "\"mibPerSecond\": %.2f}\n",
                body.size(), pieces.size(), events, textBytes, median, mib / median);
    return 0;
}
