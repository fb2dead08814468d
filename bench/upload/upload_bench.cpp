/*
 * Measures uploading a 1 GiB file to a test backend: throughput, growth of peak memory and the
 * number of progress calls. Each iteration clears the backend and resets the kernel's peak counter
 * with the timer paused, then times building and running the request. Afterwards, paused again, it
 * compares the peak with the earlier resident size and checks that one upload of full length
 * arrived.
 */
#include "dorvo/api/client/upload.h"
#include "dorvo/test/core_api_backend.h"
#include "dorvo/test/run_task.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace {

constexpr qint64 kFileSize = qint64{1} << 30;

/// A session whose token is always valid.
class StaticSession : public dorvo::api::SessionAuth {
public:
    QCoro::Task<bool> ensureValidToken() override { co_return true; }
    std::optional<QString> currentAccessToken() const override { return QStringLiteral("bench-token"); }
    void startLogout() override {}
};

/// A value of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKiB(const std::string &key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // A search limited to position 0 matches only at the start of the line. The number parser
        // skips the padding and stops at the unit, so "VmRSS:   5120 kB" gives 5120.
        if (line.rfind(key + ':', 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    }
    return -1;
}

void resetPeakRss()
{
    // Writing 5 to clear_refs resets VmHWM to the current RSS.
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_UploadSparseGiB(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sparse.bin");
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.resize(kFileSize);  // sparse: no disk blocks, reads give zeros
    }
    dorvo::test::CoreApiBackend backend;
    auto session = std::make_shared<StaticSession>();
    long peakGrowth = 0;
    qint64 progressCalls = 0;
    dorvo::http::RequestScope scope;
    for (auto _ : state) {
        state.PauseTiming();
        backend.clear();
        // The reset comes before the baseline is read, so the later peak covers this iteration and
        // not an earlier one.
        resetPeakRss();
        const long before = statusKiB("VmRSS");
        state.ResumeTiming();

        auto request = dorvo::api::fileUploadRequest(
            backend.baseUrl(), session, "bench-folder", {"file", path, "sparse.bin", "application/octet-stream"},
            [&](qint64, qint64) { ++progressCalls; });
        const auto response =
            dorvo::test::runTask(dorvo::api::uploadAuthHeaders(std::move(request), scope), std::chrono::minutes(5));

        state.PauseTiming();
        // Keeps the worst iteration, whereas progress calls are summed and averaged at the end.
        peakGrowth = std::max(peakGrowth, statusKiB("VmHWM") - before);
        const auto uploads = backend.uploads();
        if (response.statusCode != 201 || uploads.size() != 1 || uploads[0].fileBytes != static_cast<std::uint64_t>(kFileSize))
            state.SkipWithError("the upload did not arrive whole");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
    state.counters["peak_rss_growth_MiB"] = static_cast<double>(peakGrowth) / 1024.0;
    state.counters["progress_calls"] = static_cast<double>(progressCalls) / static_cast<double>(state.iterations());
}

// Rates use wall-clock time, since the main thread's CPU time would leave out the time spent
// waiting.
BENCHMARK(BM_UploadSparseGiB)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char **argv)
{
    // Qt's event loops need an application object, so it exists before a benchmark runs.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
