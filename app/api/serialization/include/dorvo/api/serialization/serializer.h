#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "dorvo/api/serialization/type_spec.h"

namespace dorvo::api {

class SerializerRegistry;

/// The key and value pairs that an object serializer writes and reads, in member order.
using KeyValueSequence = std::vector<std::pair<std::string, nlohmann::ordered_json>>;

/// A serializer of the registry: the types it serves and its wire name.
class Serializer {
 public:
  virtual ~Serializer() = default;
  /// Names of the types it serves; the first is the type it stands for.
  virtual std::vector<std::string> types() const = 0;
  /// The name under which untyped JSON names it.
  virtual std::string wireName() const = 0;
  /// The C++ type of the values it writes (typeid(void) when it serves many).
  virtual std::type_index valueType() const = 0;
};

/// Writes a value as key and value pairs and reads it back from them (value classes and bases).
class ObjectSerializer : public Serializer {
 public:
  /// The pairs of a value, in the class's key order.
  virtual KeyValueSequence serialize(const SerializerRegistry& registry, const std::any& value,
                                     const TypeSpec& type) const = 0;
  /// The value read from pairs; throws on failure (the registry wraps the error).
  virtual std::any deserialize(const SerializerRegistry& registry, const KeyValueSequence& pairs,
                               const TypeSpec& type) const = 0;
};

/// Writes a value as one JSON value and reads it from one (primitives, enums, collections, one-ofs).
class ValueSerializer : public Serializer {
 public:
  /// The JSON value of a value.
  virtual nlohmann::ordered_json serialize(const SerializerRegistry& registry, const std::any& value,
                                           const TypeSpec& type) const = 0;
  /// The value read from JSON; throws on failure (the registry wraps the error).
  virtual std::any deserialize(const SerializerRegistry& registry, const nlohmann::ordered_json& json,
                               const TypeSpec& type) const = 0;
};

/// A mutable list, set or map of one collection type, used by the collection serializers.
class CollectionBuilder {
 public:
  virtual ~CollectionBuilder() = default;
  /// Adds an element (lists and sets).
  virtual void add(std::any element) = 0;
  /// Sets the value of a key (maps).
  virtual void put(std::string key, std::any value) = 0;
  /// Holds the content of an existing collection value.
  virtual void replace(const std::any& collection) = 0;
  /// The elements (lists and sets), in order.
  virtual std::vector<std::any> elements() const = 0;
  /// The entries (maps), in order.
  virtual std::vector<std::pair<std::string, std::any>> entries() const = 0;
  /// The collection value.
  virtual std::any build() const = 0;
};

/// Makes a new, empty builder of one collection type.
using BuilderFactory = std::function<std::unique_ptr<CollectionBuilder>()>;

/// A step that shapes what serializers write and read.
class SerializerPlugin {
 public:
  virtual ~SerializerPlugin() = default;
};

/// Shapes pairs into JSON objects: untyped values carry their wire name under "$", and a value
/// serializer's untyped output sits under "". Typed reads drop null members except for maps.
class JsonShapingPlugin : public SerializerPlugin {
 public:
  /// The member that names the serializer of an untyped value.
  static constexpr const char* kDiscriminator = "$";
  /// The member that holds a value serializer's untyped output.
  static constexpr const char* kValueKey = "";
};

}  // namespace dorvo::api
