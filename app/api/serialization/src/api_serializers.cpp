/*
 * Builds three layered serializer registries and defines the serializers for collections, one-ofs
 * and microsecond date-times. Collections and one-ofs pass each nested value back to the registry
 * with the matching TypeSpec parameter, and report unusable input by throwing. Each higher layer
 * starts from a copy of the one below, and asking for the top layer builds those beneath it first.
 */
#include <stdexcept>

#include "registry_internal.h"

namespace dorvo::api {

namespace {

using Json = nlohmann::ordered_json;

// Falls back to the unspecified type when the parameter is missing, so a bare "List" passes its
// elements on as untyped instead of reading past the end.
TypeSpec parameterOf(const TypeSpec& type, std::size_t index) {
  return index < type.parameters.size() ? type.parameters[index] : TypeSpec();
}

/// Lists ("List") and sets ("Set"): a JSON array, each element through the element's type.
class SequenceSerializer : public ValueSerializer {
 public:
  SequenceSerializer(std::string root, std::string wire) : m_root(std::move(root)), m_wire(std::move(wire)) {}
  std::vector<std::string> types() const override { return {m_root}; }
  std::string wireName() const override { return m_wire; }
  std::type_index valueType() const override { return typeid(void); }
  Json serialize(const SerializerRegistry& registry, const std::any& value, const TypeSpec& type) const override {
    // The C++ collection type inside value is unknown here, so the builder registered for the type
    // unpacks it into separate std::any elements. newBuilder throws std::logic_error when the type
    // has no factory.
    auto builder = registry.newBuilder(type);
    builder->replace(value);
    Json array = Json::array();
    for (const auto& element : builder->elements()) array.push_back(registry.serialize(element, parameterOf(type, 0)));
    return array;
  }
  std::any deserialize(const SerializerRegistry& registry, const Json& json, const TypeSpec& type) const override {
    if (!json.is_array()) throw std::runtime_error(std::string("Expected a JSON array but got ") + json.type_name());
    auto builder = registry.newBuilder(type);
    for (const auto& element : json) {
      // The registry reads null as an empty std::any, so a null has to be refused before it
      // reaches the builder.
      if (element.is_null()) throw std::runtime_error("A list element is null");
      builder->add(registry.deserialize(element, parameterOf(type, 0)));
    }
    return builder->build();
  }

 private:
  std::string m_root;
  std::string m_wire;
};

/// Maps with text keys ("Map"): a JSON object, each value through the value type.
class MapSerializer : public ValueSerializer {
 public:
  std::vector<std::string> types() const override { return {"Map"}; }
  std::string wireName() const override { return "map"; }
  std::type_index valueType() const override { return typeid(void); }
  Json serialize(const SerializerRegistry& registry, const std::any& value, const TypeSpec& type) const override {
    auto builder = registry.newBuilder(type);
    builder->replace(value);
    Json object = Json::object();
    for (const auto& [key, member] : builder->entries()) {
      // appendMember does not look for an existing key, so this relies on entries giving each key
      // once.
      detail::appendMember(object, key, registry.serialize(member, parameterOf(type, 1)));
    }
    return object;
  }
  std::any deserialize(const SerializerRegistry& registry, const Json& json, const TypeSpec& type) const override {
    if (!json.is_object()) throw std::runtime_error(std::string("Expected a JSON object but got ") + json.type_name());
    auto builder = registry.newBuilder(type);
    const TypeSpec valueType = parameterOf(type, 1);
    for (auto it = json.begin(); it != json.end(); ++it) {
      // Null is accepted only where the map holds JSON values: {"a":null} gives one entry for
      // Map<String, JsonValue> and throws for Map<String, String>.
      if (it.value().is_null() && valueType.root != "JsonValue") {
        throw std::runtime_error("The value of \"" + it.key() + "\" is null");
      }
      // The accepted null is wrapped by hand, since the registry would return an empty std::any
      // instead of a JsonValue.
      builder->put(it.key(), it.value().is_null() ? std::any(JsonValue(nullptr))
                                                  : registry.deserialize(it.value(), valueType));
    }
    return builder->build();
  }
};

/// The value of a one-of read by trying every member type of its type's parameters.
struct OneOfMatch {
  std::size_t index;
  std::any value;
};

// Reading accepts the JSON only when exactly one member type fits. The index of that type travels
// with the value, so that writing can pick the same parameter again.
class OneOfSerializer : public ValueSerializer {
 public:
  std::vector<std::string> types() const override { return {"OneOf"}; }
  std::string wireName() const override { return "oneOf"; }
  std::type_index valueType() const override { return typeid(OneOfMatch); }
  Json serialize(const SerializerRegistry& registry, const std::any& value, const TypeSpec& type) const override {
    const auto& match = std::any_cast<const OneOfMatch&>(value);
    return registry.serialize(match.value, parameterOf(type, match.index));
  }
  std::any deserialize(const SerializerRegistry& registry, const Json& json, const TypeSpec& type) const override {
    std::vector<OneOfMatch> matches;
    for (std::size_t i = 0; i < type.parameters.size(); ++i) {
      try {
        // The loop goes on after a match so that ambiguity is noticed. For OneOf<A, B, C> where
        // only B reads, matches holds one entry with index 1; if A reads too, the call fails and
        // names [A, B].
        matches.push_back({i, registry.deserialize(json, type.parameters[i])});
      } catch (...) {  // a member that does not read is no match
      }
    }
    if (matches.size() == 1) return matches.front();
    if (matches.empty()) throw std::runtime_error("failed to deserialize to any of the provided types: " + type.toString());
    std::string names;
    for (const auto& match : matches) names += (names.empty() ? "" : ", ") + type.parameters[match.index].toString();
    throw std::runtime_error("more than one match found: [" + names + "]");
  }
};

/// The standard date-time serializer of the first layer: microseconds since the epoch.
class MicrosecondDateTimeSerializer : public ValueSerializer {
 public:
  std::vector<std::string> types() const override { return {"DateTime"}; }
  std::string wireName() const override { return "DateTime"; }
  std::type_index valueType() const override { return typeid(DateTime); }
  Json serialize(const SerializerRegistry&, const std::any& value, const TypeSpec&) const override {
    const auto& dateTime = std::any_cast<const DateTime&>(value);
    // The number written carries no zone, so a local value is refused.
    if (!dateTime.isUtc()) throw std::invalid_argument("Must be in utc for serialization.");
    return dateTime.microsecondsSinceEpoch();
  }
  std::any deserialize(const SerializerRegistry&, const Json& json, const TypeSpec&) const override {
    // This holds for signed and unsigned storage alike, so 5 and -5 pass while 5.0 throws.
    if (!json.is_number_integer()) throw std::runtime_error("Expected a JSON integer");
    return DateTime::fromMicrosecondsSinceEpoch(json.get<std::int64_t>(), true);
  }
};

SerializerRegistry buildBase() {
  SerializerRegistryBuilder builder;
  builder.add(std::make_shared<detail::TypedValueSerializer<std::string>>());
  builder.add(std::make_shared<detail::TypedValueSerializer<std::int64_t>>());
  builder.add(std::make_shared<detail::TypedValueSerializer<bool>>());
  builder.add(std::make_shared<detail::TypedValueSerializer<JsonValue>>());
  builder.add(std::make_shared<MicrosecondDateTimeSerializer>());
  builder.add(std::make_shared<SequenceSerializer>("List", "list"));
  builder.add(std::make_shared<SequenceSerializer>("Set", "set"));
  builder.add(std::make_shared<MapSerializer>());
  detail::addGeneratedSerializers(builder);
  return builder.build();
}

SerializerRegistry buildApi() {
  // toBuilder copies the tables, so nothing added here changes the base registry.
  SerializerRegistryBuilder builder = apiSerializersBase().toBuilder();
  detail::addGeneratedRouteLists(builder);
  detail::addGeneratedBases(builder);
  builder.add(std::make_shared<OneOfSerializer>());
  builder.add(std::make_shared<detail::TypedValueSerializer<Date>>());
  // A later add replaces an earlier one for the same name, so this must follow the copy:
  // date-times are ISO-8601 text from this layer on, while the base registry keeps microseconds.
  builder.add(std::make_shared<detail::TypedValueSerializer<DateTime>>());
  return builder.build();
}

SerializerRegistry buildJson() {
  SerializerRegistryBuilder builder = apiSerializers().toBuilder();
  builder.addPlugin(std::make_shared<JsonShapingPlugin>());
  return builder.build();
}

}  // namespace

const SerializerRegistry& apiSerializersBase() {
  // A function-local static is built once, on the first call, even when several threads arrive
  // together. The higher layers call the accessor below them while they are being built, which
  // fixes the order.
  static const SerializerRegistry registry = buildBase();
  return registry;
}

const SerializerRegistry& apiSerializers() {
  static const SerializerRegistry registry = buildApi();
  return registry;
}

const SerializerRegistry& apiJsonSerializers() {
  static const SerializerRegistry registry = buildJson();
  return registry;
}

}  // namespace dorvo::api
