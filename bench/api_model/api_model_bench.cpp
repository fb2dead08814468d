// Reading large bodies: the time to turn parsed JSON into DTOs against the time to parse the
// same bytes into JSON. Building should cost no more than parsing.
#include <benchmark/benchmark.h>

#include <string>

#include <dorvo/api.h>

namespace {

using namespace dorvo::api;
using Json = nlohmann::ordered_json;

// Returns the page as text, so the parse benchmark can read it directly and the DTO benchmark can
// parse it beforehand. The ordered JSON type writes keys in the order they are listed here.
std::string resourcePage(int items) {
  Json page = Json::object();
  Json list = Json::array();
  for (int i = 0; i < items; ++i) {
    const std::string id = "resource-" + std::to_string(i);
    // Items 3, 7, 11 and so on are folders, so 10000 items hold 2500 folders and 7500 files.
    // Folders have no size, content type or indexing status, so both shapes are read.
    if (i % 4 == 3) {
      list.push_back({{"name", "Folder " + std::to_string(i)}, {"createdAt", "2024-03-01T10:00:00.000Z"},
                      {"isFolder", true}, {"id", id}, {"type", "FOLDER"}, {"updatedAt", "2024-03-02T11:30:00.000Z"}});
    } else {
      // The update time has six fraction digits where the other times have three, so both lengths
      // get parsed.
      list.push_back({{"createdAt", "2024-03-01T10:00:00.000Z"}, {"size", 48213 + i}, {"name", "report-" + id + ".pdf"},
                      {"indexingStatus", "INDEXED"}, {"id", id}, {"type", "FILE"}, {"contentType", "application/pdf"},
                      {"updatedAt", "2024-03-02T11:30:00.123456Z"}});
    }
  }
  page["items"] = list;
  page["hasNextPage"] = true;
  page["hasPreviousPage"] = false;
  page["nextPageToken"] = "token-2";
  return page.dump();
}

// Questions and answers alternate, starting with a question. Each answer carries one file source
// and one website source, so 1000 messages hold 1000 sources.
std::string chatHistory(int messages) {
  Json history = Json::array();
  for (int i = 0; i < messages; ++i) {
    Json metadata = {{"sources", Json::array()}};
    if (i % 2 == 1) {
      metadata["sources"].push_back(
          {{"citationIndex", 1}, {"location", {{{"type", "PAGES"}, {"pages", {1, 2, 3}}}}}, {"type", "FILE_RESOURCE"},
           {"resource", {{"createdAt", "2024-03-01T10:00:00.000Z"}, {"size", 1000}, {"name", "a.pdf"},
                         {"indexingStatus", "INDEXED"}, {"id", "f1"}, {"type", "FILE"},
                         {"contentType", "application/pdf"}, {"updatedAt", "2024-03-01T10:00:00.000Z"}}}});
      metadata["sources"].push_back({{"citationIndex", 2}, {"type", "WEBSITE"},
                                     {"website", {{"title", "Example"}, {"url", "https://example.com"},
                                                  {"faviconUrl", "https://example.com/favicon.ico"}}}});
    }
    history.push_back({{"role", i % 2 == 0 ? "USER" : "ASSISTANT"},
                       {"content", std::string(400, 'x') + " message " + std::to_string(i)},
                       {"metadata", metadata},
                       {"createdAt", "2024-03-01T10:00:00.000Z"}});
  }
  return history.dump();
}

// The text is made before the loop and is not timed. The parsed value is a temporary, so freeing
// it counts towards each iteration. The byte total turns the time into a throughput.
void BM_ParseBytes_ResourcePage(benchmark::State& state) {
  const std::string bytes = resourcePage(10000);
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// Parsing happens once, outside the loop, so only building the DTOs is timed. Keep the item count
// equal to the one in BM_ParseBytes_ResourcePage, or the two times can't be compared.
void BM_BuildDtos_ResourcePage(benchmark::State& state) {
  const Json json = Json::parse(resourcePage(10000));
  for (auto _ : state) benchmark::DoNotOptimize(apiJsonSerializers().deserialize<PagedResourceDto>(json));
}

void BM_ParseBytes_ChatHistory(benchmark::State& state) {
  const std::string bytes = chatHistory(1000);
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The history is a bare array, so it is read as a vector of messages. Its message count must match
// BM_ParseBytes_ChatHistory for the same reason as above.
void BM_BuildDtos_ChatHistory(benchmark::State& state) {
  const Json json = Json::parse(chatHistory(1000));
  for (auto _ : state) benchmark::DoNotOptimize(apiJsonSerializers().deserialize<std::vector<ChatMessageDto>>(json));
}

// Both benchmarks of a pair use milliseconds, so their times can be compared line by line.
BENCHMARK(BM_ParseBytes_ResourcePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildDtos_ResourcePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseBytes_ChatHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildDtos_ChatHistory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
