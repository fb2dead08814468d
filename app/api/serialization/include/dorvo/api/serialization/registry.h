#pragma once

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "dorvo/api/serialization/codec.h"
#include "dorvo/api/serialization/serializer.h"

namespace dorvo::api {

class SerializerRegistryBuilder;

namespace detail {
/// Throws JsonReadError "JSON nesting exceeds 256 levels" for deeper input.
void checkNestingDepth(const nlohmann::ordered_json& json);
}  // namespace detail

/// The immutable table of serializers and collection builder factories through which every API
/// value is written and read.
class SerializerRegistry {
 public:
  /// Writes a value with its own type.
  template <class T>
  nlohmann::ordered_json serialize(const T& value) const {
    return Codec<T>::write(value);
  }
  /// Reads a value of type T; throws JsonReadError (wrapped once per level) or FormatException.
  template <class T>
  T deserialize(const nlohmann::ordered_json& json) const {
    detail::checkNestingDepth(json);
    detail::ReadStatus status;
    std::optional<T> value = detail::readLevel<T>(json, status);
    if (!value) status.raise();
    return std::move(*value);
  }
  /// Like deserialize, but a JSON null reads as nothing.
  template <class T>
  std::optional<T> deserializeNullable(const nlohmann::ordered_json& json) const {
    if (json.is_null()) return std::nullopt;
    return deserialize<T>(json);
  }

  /// Writes a value of the given type; an empty value writes null.
  nlohmann::ordered_json serialize(const std::any& value, const TypeSpec& type) const;
  /// Reads a value of the given type; null reads as an empty value.
  std::any deserialize(const nlohmann::ordered_json& json, const TypeSpec& type) const;
  /// serialize with the type the serializer stands for.
  nlohmann::ordered_json serializeWith(const Serializer& serializer, const std::any& value) const;
  /// deserialize with the type the serializer stands for.
  std::any deserializeWith(const Serializer& serializer, const nlohmann::ordered_json& json) const;
  /// A new builder of a collection type; throws std::logic_error when none is registered.
  std::unique_ptr<CollectionBuilder> newBuilder(const TypeSpec& type) const;
  /// The serializer of a type name (up to its first "<"), or nullptr.
  std::shared_ptr<const Serializer> serializerForType(const std::string& typeName) const;
  /// The serializer of a wire name, or nullptr.
  std::shared_ptr<const Serializer> serializerForWireName(const std::string& wireName) const;
  /// Every registered serializer, one entry per wire name.
  std::vector<std::shared_ptr<const Serializer>> serializers() const;
  /// Whether a builder factory is registered for the type.
  bool hasBuilderFactory(const TypeSpec& type) const;
  /// A builder with copies of all tables.
  SerializerRegistryBuilder toBuilder() const;

 private:
  friend class SerializerRegistryBuilder;
  std::shared_ptr<const Serializer> serializerFor(const TypeSpec& type) const;
  std::any readTyped(const nlohmann::ordered_json& json, const TypeSpec& type) const;
  bool shapesJson() const;

  std::unordered_map<std::type_index, std::shared_ptr<const Serializer>> m_byType;
  std::map<std::string, std::shared_ptr<const Serializer>> m_byWireName;
  std::map<std::string, std::shared_ptr<const Serializer>> m_byTypeName;
  std::vector<std::pair<TypeSpec, BuilderFactory>> m_factories;
  std::vector<std::shared_ptr<const SerializerPlugin>> m_plugins;
};

/// Collects serializers, factories and plugins, then builds a registry.
class SerializerRegistryBuilder {
 public:
  /// Registers a serializer under its wire name and every type it serves; a later add for the
  /// same name replaces the earlier one. Throws std::invalid_argument for other objects.
  SerializerRegistryBuilder& add(std::shared_ptr<const Serializer> serializer);
  /// Registers a factory under the type with both nullable flags.
  SerializerRegistryBuilder& addBuilderFactory(const TypeSpec& type, BuilderFactory factory);
  /// Appends a plugin.
  SerializerRegistryBuilder& addPlugin(std::shared_ptr<const SerializerPlugin> plugin);
  /// The immutable registry.
  SerializerRegistry build() const { return m_registry; }

 private:
  friend class SerializerRegistry;
  SerializerRegistry m_registry;
};

/// Every API value class and enum (the first layer).
const SerializerRegistry& apiSerializersBase();
/// The first layer plus the route list factories, the bases, the one-of serializer, Date and
/// the ISO-8601 date-time serializer.
const SerializerRegistry& apiSerializers();
/// The second layer plus JSON shaping: the registry that the rest of the client uses.
const SerializerRegistry& apiJsonSerializers();

}  // namespace dorvo::api
