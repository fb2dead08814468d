/*
 * Converts between std::any values and JSON by finding a serializer under a type name, a wire name
 * or a C++ type. Writing starts from the requested type and falls back to the value's runtime
 * type, in which case the output also carries the wire name. Reading checks the nesting first,
 * resolves the discriminator if no type was given, and then goes through readTyped, which drops
 * null members and wraps errors. The builder fills the same maps inside a registry of its own, and
 * its check in add() is what permits the unchecked casts to ValueSerializer during conversion.
 */
#include "dorvo/api/serialization/registry.h"

#include <stdexcept>

#include "dorvo/api/errors.h"
#include "registry_internal.h"

namespace dorvo::api {

namespace {

// Cuts the type arguments off, so "List<String>" is stored and looked up as "List". Without a '<',
// find returns npos and substr gives the whole name.
std::string typeNameOf(const std::string& root) { return root.substr(0, root.find('<')); }

}  // namespace

// One JsonShapingPlugin among the plugins is enough to switch untyped output from the array form
// to the object form.
bool SerializerRegistry::shapesJson() const {
  for (const auto& plugin : m_plugins) {
    if (dynamic_cast<const JsonShapingPlugin*>(plugin.get()) != nullptr) return true;
  }
  return false;
}

std::shared_ptr<const Serializer> SerializerRegistry::serializerFor(const TypeSpec& type) const {
  return serializerForType(type.root);
}

// Returns null for an unknown name, so callers have to check the result. Type arguments play no
// part in the lookup.
std::shared_ptr<const Serializer> SerializerRegistry::serializerForType(const std::string& typeName) const {
  auto found = m_byTypeName.find(typeNameOf(typeName));
  return found == m_byTypeName.end() ? nullptr : found->second;
}

std::shared_ptr<const Serializer> SerializerRegistry::serializerForWireName(const std::string& wireName) const {
  auto found = m_byWireName.find(wireName);
  return found == m_byWireName.end() ? nullptr : found->second;
}

// Goes by wire name, so a serializer registered under several type names is listed once.
std::vector<std::shared_ptr<const Serializer>> SerializerRegistry::serializers() const {
  std::vector<std::shared_ptr<const Serializer>> out;
  for (const auto& [name, serializer] : m_byWireName) out.push_back(serializer);
  return out;
}

nlohmann::ordered_json SerializerRegistry::serialize(const std::any& value, const TypeSpec& type) const {
  // An empty any is written as JSON null, the counterpart of readTyped, which gives an empty any
  // for null.
  if (!value.has_value()) return nullptr;
  std::shared_ptr<const Serializer> serializer = type.isUnspecified() ? nullptr : serializerFor(type);
  if (serializer) {
    if (auto* object = dynamic_cast<const ObjectSerializer*>(serializer.get())) {
      return detail::objectOf(object->serialize(*this, value, type));
    }
    // Whatever is not an ObjectSerializer must be a ValueSerializer, because add() rejects other
    // kinds.
    return static_cast<const ValueSerializer&>(*serializer).serialize(*this, value, type);
  }
  // Untyped: the value's own serializer, named in the output so that it can be read back.
  auto found = m_byType.find(std::type_index(value.type()));
  // Also reached when a type was given but has no serializer. The match is on the exact C++ type
  // held by the any, so a serializer for a base class is not found.
  if (found == m_byType.end()) {
    throw std::logic_error(std::string("No serializer for '") + value.type().name() + "'.");
  }
  const Serializer& own = *found->second;
  const TypeSpec ownType(own.types().front());
  // The flat array form: a wire name "Point" with members x = 1 and y = 2 gives ["Point", "x", 1,
  // "y", 2]. A value serializer gives two elements, the wire name and the value.
  if (!shapesJson()) {
    nlohmann::ordered_json sequence = nlohmann::ordered_json::array({own.wireName()});
    if (auto* object = dynamic_cast<const ObjectSerializer*>(&own)) {
      for (auto& [key, member] : object->serialize(*this, value, ownType)) {
        sequence.push_back(key);
        sequence.push_back(std::move(member));
      }
    } else {
      sequence.push_back(static_cast<const ValueSerializer&>(own).serialize(*this, value, ownType));
    }
    return sequence;
  }
  // The object form of the same example has the discriminator "Point" first, then x and y as
  // ordinary members. The value serializer's result may not be an object, so it goes under a key
  // of its own.
  nlohmann::ordered_json shaped = nlohmann::ordered_json::object();
  detail::appendMember(shaped, JsonShapingPlugin::kDiscriminator, own.wireName());
  if (auto* object = dynamic_cast<const ObjectSerializer*>(&own)) {
    for (auto& [key, member] : object->serialize(*this, value, ownType)) {
      detail::appendMember(shaped, key, std::move(member));
    }
  } else {
    detail::appendMember(shaped, JsonShapingPlugin::kValueKey,
                         static_cast<const ValueSerializer&>(own).serialize(*this, value, ownType));
  }
  return shaped;
}

std::any SerializerRegistry::deserialize(const nlohmann::ordered_json& json, const TypeSpec& type) const {
  // Has to precede the copies made here and in readTyped, since copying a JSON value recurses into
  // its children.
  detail::checkNestingDepth(json);
  if (type.isUnspecified()) {
    // Without a type, the discriminator is the one source for it, so arrays, scalars and null are
    // refused here.
    if (!json.is_object() || !json.contains(JsonShapingPlugin::kDiscriminator)) {
      throw std::invalid_argument("Untyped JSON without a \"$\" member");
    }
    const auto& wire = json.at(JsonShapingPlugin::kDiscriminator);
    // A discriminator that is not a string ends like an unknown name, with the error below showing
    // its JSON.
    auto serializer = wire.is_string() ? serializerForWireName(wire.get<std::string>()) : nullptr;
    if (!serializer) throw std::logic_error("No serializer for '" + wire.dump() + "'.");
    // The input is const, so the discriminator is removed from a copy and the serializer sees just
    // the value's own members.
    nlohmann::ordered_json rest = json;
    rest.erase(JsonShapingPlugin::kDiscriminator);
    // Undoes the wrapping that serialize adds for value serializers. If the key is absent, the
    // remaining object itself is passed on, which suits values that are objects. The inner value
    // is copied out before rest, which contains it, is overwritten.
    if (dynamic_cast<const ValueSerializer*>(serializer.get()) && rest.contains(JsonShapingPlugin::kValueKey)) {
      rest = nlohmann::ordered_json(rest.at(JsonShapingPlugin::kValueKey));
    }
    return readTyped(rest, TypeSpec(serializer->types().front()));
  }
  return readTyped(json, type);
}

// Null is handled before the lookup, so it gives an empty any even for a type without a
// serializer.
std::any SerializerRegistry::readTyped(const nlohmann::ordered_json& json, const TypeSpec& type) const {
  if (json.is_null()) return {};
  auto serializer = serializerFor(type);
  if (!serializer) throw std::logic_error("No serializer for '" + type.toString() + "'.");
  // Null members of an object read like missing keys, except in maps, whose serializer sees them.
  nlohmann::ordered_json shaped = json;
  // For a class, {"a": 1, "b": null} is read as {"a": 1}, while Map and JsonValue keep both
  // members. Just the members of this object are dropped, not nulls deeper down.
  if (shaped.is_object() && type.root != "Map" && type.root != "JsonValue") {
    for (auto it = shaped.begin(); it != shaped.end();) {
      // Erasing invalidates iterators of an ordered_json, so the loop continues from the one erase
      // returns and asks for end() again each time.
      it = it.value().is_null() ? shaped.erase(it) : std::next(it);
    }
  }
  try {
    if (auto* object = dynamic_cast<const ObjectSerializer*>(serializer.get())) {
      if (!shaped.is_object()) {
        // Thrown inside the try block on purpose of the wrapping below, which puts the target type
        // in front of the message.
        throw std::runtime_error(std::string("Expected a JSON object but got ") + shaped.type_name());
      }
      return object->deserialize(*this, detail::pairsOf(shaped), type);
    }
    return static_cast<const ValueSerializer&>(*serializer).deserialize(*this, shaped, type);
  } catch (const FormatException&) {
    // Format failures keep their type and message through nested reads.
    throw;
  } catch (const std::exception& error) {
    // When a serializer reads its parts through the registry, each level adds its own prefix, so
    // the message leads from the outer type to the cause.
    throw JsonReadError("Deserializing to '" + type.toString() + "' failed due to: " + error.what());
  }
}

// The argument supplies the type name; serialize then uses the serializer registered under that
// name. Its types() must not be empty.
nlohmann::ordered_json SerializerRegistry::serializeWith(const Serializer& serializer, const std::any& value) const {
  return serialize(value, TypeSpec(serializer.types().front()));
}

std::any SerializerRegistry::deserializeWith(const Serializer& serializer, const nlohmann::ordered_json& json) const {
  return deserialize(json, TypeSpec(serializer.types().front()));
}

// Compares whole type specs, unlike the serializer lookup, which ignores type arguments. Each call
// makes a new builder.
std::unique_ptr<CollectionBuilder> SerializerRegistry::newBuilder(const TypeSpec& type) const {
  for (const auto& [candidate, factory] : m_factories) {
    if (candidate == type) return factory();
  }
  throw std::logic_error("No builder factory for '" + type.toString() + "'.");
}

bool SerializerRegistry::hasBuilderFactory(const TypeSpec& type) const {
  for (const auto& entry : m_factories) {
    if (entry.first == type) return true;
  }
  return false;
}

// The builder works on a copy, so later additions leave this registry as it is. The serializers
// themselves are shared.
SerializerRegistryBuilder SerializerRegistry::toBuilder() const {
  SerializerRegistryBuilder builder;
  builder.m_registry = *this;
  return builder;
}

SerializerRegistryBuilder& SerializerRegistryBuilder::add(std::shared_ptr<const Serializer> serializer) {
  // A null pointer fails both casts and is rejected too.
  if (!dynamic_cast<const ObjectSerializer*>(serializer.get()) &&
      !dynamic_cast<const ValueSerializer*>(serializer.get())) {
    throw std::invalid_argument("serializer must be an ObjectSerializer or a ValueSerializer");
  }
  // A later serializer replaces an earlier one under the same key, here and in the two maps below.
  m_registry.m_byWireName[serializer->wireName()] = serializer;
  // A valueType of void marks a serializer without a C++ type to look it up by; it is then found
  // by name alone.
  if (serializer->valueType() != std::type_index(typeid(void))) {
    m_registry.m_byType[serializer->valueType()] = serializer;
  }
  for (const auto& type : serializer->types()) m_registry.m_byTypeName[typeNameOf(type)] = serializer;
  return *this;
}

// Registers the factory for the nullable and the non-nullable form, because newBuilder compares
// complete specs. An existing entry is overwritten in place, as the search stops at the first
// match and would not reach a second one.
SerializerRegistryBuilder& SerializerRegistryBuilder::addBuilderFactory(const TypeSpec& type, BuilderFactory factory) {
  for (const TypeSpec& candidate : {type, type.withNullable(!type.nullable)}) {
    bool replaced = false;
    for (auto& entry : m_registry.m_factories) {
      if (entry.first == candidate) {
        entry.second = factory;
        replaced = true;
      }
    }
    if (!replaced) m_registry.m_factories.emplace_back(candidate, factory);
  }
  return *this;
}

SerializerRegistryBuilder& SerializerRegistryBuilder::addPlugin(std::shared_ptr<const SerializerPlugin> plugin) {
  m_registry.m_plugins.push_back(std::move(plugin));
  return *this;
}

}  // namespace dorvo::api
