// Every class of the schema, once with every field and once with the required fields only, is
// read from JSON and written back to exactly the same text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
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

TEST(SchemaRoundTrip, EveryClassReadsAndWritesItsOwnJson) {
  std::ifstream in(pathFromEnvironment("DORVO_API_SAMPLES"));
  const Json samples = Json::parse(in);
  std::set<std::string> classes;
  for (const auto& sample : samples) {
    const std::string type = sample.at("class").get<std::string>();
    SCOPED_TRACE(type + " (" + sample.at("variant").get<std::string>() + ")");
    classes.insert(type);
    try {
      const auto result = api_testing::readWriteTyped(type, sample.at("json"));
      EXPECT_EQ(result.written.dump(), sample.at("json").dump());
      EXPECT_TRUE(result.equalAfterReread);
      // The generic registry path gives the same text as the typed one.
      const auto& registry = apiJsonSerializers();
      const TypeSpec typeSpec(type);
      EXPECT_EQ(registry.serialize(registry.deserialize(sample.at("json"), typeSpec), typeSpec).dump(),
                sample.at("json").dump());
    } catch (const std::exception& error) {
      ADD_FAILURE() << error.what();
    }
  }
  EXPECT_EQ(classes.size(), 106u) << "92 plain classes, 9 one-of wrappers and 5 default classes";
}

TEST(SchemaRoundTrip, RegistryKnowsEveryClassAndEnum) {
  const auto& registry = apiSerializersBase();
  std::ifstream in(pathFromEnvironment("DORVO_API_SAMPLES"));
  for (const auto& sample : Json::parse(in)) {
    const std::string type = sample.at("class").get<std::string>();
    auto serializer = registry.serializerForWireName(type);
    ASSERT_NE(serializer, nullptr) << type;
    EXPECT_EQ(serializer->types().front(), type);
  }
}

}  // namespace
}  // namespace dorvo::api
