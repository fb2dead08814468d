// Hand-written wire fixtures (not derived from the schema): each case is read as its type and
// written back, so a transcription error in the schema shows up here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <dorvo/api.h>
#include <dorvo/api/testing/typed_dispatch.h>

namespace dorvo::api {
namespace {

// ctest passes the path in the environment, so the test's objects do not depend on where the
// checkout lives and ccache can share them between clones.
std::string pathFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    throw std::runtime_error(std::string(name) + " is not set: run this test through ctest");
  }
  return value;
}

using Json = nlohmann::ordered_json;

struct GoldenCase {
  std::string file;
  std::size_t index;
  Json body;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.file << "#" << c.index << ": " << c.body.dump(); }

std::vector<GoldenCase> loadCases() {
  std::vector<GoldenCase> cases;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(pathFromEnvironment("DORVO_API_GOLDEN_DIR"))) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    std::ifstream in(path);
    const Json all = Json::parse(in);
    for (std::size_t i = 0; i < all.size(); ++i) cases.push_back({path.stem().string(), i, all[i]});
  }
  return cases;
}

class Golden : public testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, ReadsAndWritesExactly) {
  const Json& c = GetParam().body;
  const std::string type = c.at("class").get<std::string>();
  SCOPED_TRACE(c.value("note", std::string()));
  if (c.contains("error")) {
    try {
      api_testing::readWriteTyped(type, c.at("json"));
      FAIL() << "reading succeeded";
    } catch (const JsonReadError& error) {
      EXPECT_NE(std::string(error.what()).find(c.at("error").get<std::string>()), std::string::npos) << error.what();
    } catch (const FormatException& error) {
      EXPECT_NE(std::string(error.what()).find(c.at("error").get<std::string>()), std::string::npos) << error.what();
    }
    return;
  }
  const api_testing::TypedRoundTrip result = api_testing::readWriteTyped(type, c.at("json"));
  const Json& expected = c.contains("written") ? c.at("written") : c.at("json");
  EXPECT_EQ(result.written.dump(), expected.dump());
  EXPECT_TRUE(result.equalAfterReread);
  if (c.contains("member")) {
    EXPECT_EQ(result.member, c.at("member").get<std::string>());
  }
  if (c.contains("index")) {
    EXPECT_EQ(result.index, c.at("index").get<int>());
  }
  if (c.contains("yields")) {
    EXPECT_EQ(result.yields, c.at("yields").get<std::string>());
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Golden, testing::ValuesIn(loadCases()), [](const auto& info) {
  return info.param.file + "_" + std::to_string(info.param.index);
});

}  // namespace
}  // namespace dorvo::api
