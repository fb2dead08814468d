/*
 * Puts the statically typed codecs and collection types behind the registry's std::any interfaces.
 * The serializer templates unpack the any, call Codec<T>, and turn a failed read into an exception
 * that the registry's readTyped passes on or wraps. For collections, CollectionTraits supplies the
 * operations of lists, sets and maps, TypedCollectionBuilder picks those that exist for its type
 * at compile time, and addCollectionFactory registers such a builder under the codec's type spec.
 */
#pragma once

#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>

#include "dorvo/api/errors.h"
#include "dorvo/api/serialization/registry.h"

namespace dorvo::api::detail {

/// Raises a failed typed read as the exception the registry expects from a serializer: the
/// format exception unchanged, anything else as an error that the registry wraps.
[[noreturn]] inline void raiseFromSerializer(const ReadStatus& status) {
  if (status.kind == ReadStatus::Kind::Format) throw FormatException(status.message);
  // Not a JsonReadError as in ReadStatus::raise, because readTyped creates that one and adds the
  // type name.
  throw std::runtime_error(status.message);
}

// Starts from an explicit empty object, so that no pairs give {} rather than null.
inline nlohmann::ordered_json objectOf(const KeyValueSequence& pairs) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [key, value] : pairs) appendMember(object, key, value);
  return object;
}

// The argument must be a JSON object, as key() throws for array elements; readTyped checks this
// before it calls. Keys and values are copied in the object's order.
inline KeyValueSequence pairsOf(const nlohmann::ordered_json& object) {
  KeyValueSequence pairs;
  pairs.reserve(object.size());
  for (auto it = object.begin(); it != object.end(); ++it) pairs.emplace_back(it.key(), it.value());
  return pairs;
}

/// The object serializer of a value class or base, over its generated codec.
template <class T>
class TypedObjectSerializer : public ObjectSerializer {
 public:
  std::vector<std::string> types() const override { return {Codec<T>::typeSpec().root}; }
  // The wire name equals the type name, so a discriminator in JSON is the same text as the type's
  // root.
  std::string wireName() const override { return Codec<T>::typeSpec().root; }
  std::type_index valueType() const override { return typeid(T); }
  // The any must hold exactly T, otherwise any_cast throws std::bad_any_cast. The registry
  // argument is unused: the codec writes nested members by itself.
  KeyValueSequence serialize(const SerializerRegistry&, const std::any& value, const TypeSpec&) const override {
    return pairsOf(Codec<T>::write(std::any_cast<const T&>(value)));
  }
  // The codec reads a whole JSON object, so the pairs are joined again first. The status matters
  // just when no value came back.
  std::any deserialize(const SerializerRegistry&, const KeyValueSequence& pairs, const TypeSpec&) const override {
    ReadStatus status;
    auto value = Codec<T>::read(objectOf(pairs), status);
    if (!value) raiseFromSerializer(status);
    return *value;
  }
};

/// The value serializer of a primitive, enum or one-of wrapper, over its codec.
template <class T>
class TypedValueSerializer : public ValueSerializer {
 public:
  std::vector<std::string> types() const override { return {Codec<T>::typeSpec().root}; }
  std::string wireName() const override { return Codec<T>::typeSpec().root; }
  std::type_index valueType() const override { return typeid(T); }
  // Unlike the object serializer, passes the codec's JSON on as it is, whether scalar, array or
  // object.
  nlohmann::ordered_json serialize(const SerializerRegistry&, const std::any& value,
                                   const TypeSpec&) const override {
    return Codec<T>::write(std::any_cast<const T&>(value));
  }
  // A JSON object arrives here without its null members, unless the type is one of those readTyped
  // exempts.
  std::any deserialize(const SerializerRegistry&, const nlohmann::ordered_json& json,
                       const TypeSpec&) const override {
    ReadStatus status;
    auto value = Codec<T>::read(json, status);
    if (!value) raiseFromSerializer(status);
    return *value;
  }
};

// A specialization offers either add and elements, or put and entries. TypedCollectionBuilder
// tells lists and sets from maps by these names and signatures, so changing one makes the builder
// throw at run time instead of failing to compile.
template <class C>
struct CollectionTraits;

template <class T>
struct CollectionTraits<std::vector<T>> {
  // The element must be exactly a T: an int is not accepted for a double. The cast comes first, so
  // a mismatch throws before the list changes.
  static void add(std::vector<T>& c, std::any e) { c.push_back(std::any_cast<T>(std::move(e))); }
  static std::vector<std::any> elements(const std::vector<T>& c) { return std::vector<std::any>(c.begin(), c.end()); }
};

template <class T>
struct CollectionTraits<OrderedSet<T>> {
  static void add(OrderedSet<T>& c, std::any e) { c.insert(std::any_cast<T>(std::move(e))); }
  static std::vector<std::any> elements(const OrderedSet<T>& c) { return std::vector<std::any>(c.begin(), c.end()); }
};

template <class V>
struct CollectionTraits<OrderedMap<V>> {
  // Only the value travels as an any; keys are plain strings for every map.
  static void put(OrderedMap<V>& c, std::string k, std::any v) { c.set(std::move(k), std::any_cast<V>(std::move(v))); }
  static std::vector<std::pair<std::string, std::any>> entries(const OrderedMap<V>& c) {
    std::vector<std::pair<std::string, std::any>> out;
    for (const auto& [key, value] : c) out.emplace_back(key, value);
    return out;
  }
};

/// A builder of one collection type C (a list, set or map of API values).
template <class C>
class TypedCollectionBuilder : public CollectionBuilder {
 public:
  void add(std::any element) override {
    // The requires expression is not evaluated, so the test does not move the element. For a map
    // the call would not compile, and the throwing branch is built instead.
    if constexpr (requires { CollectionTraits<C>::add(m_collection, std::move(element)); }) {
      CollectionTraits<C>::add(m_collection, std::move(element));
    } else {
      throw std::logic_error("add on a map builder");
    }
  }
  void put(std::string key, std::any value) override {
    if constexpr (requires { CollectionTraits<C>::put(m_collection, std::move(key), std::move(value)); }) {
      CollectionTraits<C>::put(m_collection, std::move(key), std::move(value));
    } else {
      throw std::logic_error("put on a list or set builder");
    }
  }
  // Discards what was added so far in favor of a copy. The any must hold exactly C; otherwise the
  // cast throws and the old content stays.
  void replace(const std::any& collection) override { m_collection = std::any_cast<const C&>(collection); }
  // The elements are copies, so changing them does not affect the builder.
  std::vector<std::any> elements() const override {
    if constexpr (requires { CollectionTraits<C>::elements(m_collection); }) {
      return CollectionTraits<C>::elements(m_collection);
    } else {
      throw std::logic_error("elements of a map builder");
    }
  }
  std::vector<std::pair<std::string, std::any>> entries() const override {
    if constexpr (requires { CollectionTraits<C>::entries(m_collection); }) {
      return CollectionTraits<C>::entries(m_collection);
    } else {
      throw std::logic_error("entries of a list or set builder");
    }
  }
  // Returns a copy, so the builder can be used further without changing collections it has already
  // built.
  std::any build() const override { return m_collection; }

 private:
  C m_collection;
};

// The factory captures nothing and starts each builder empty. Through addBuilderFactory it serves
// both the nullable and the non-nullable form of C's type.
template <class C>
void addCollectionFactory(SerializerRegistryBuilder& builder) {
  builder.addBuilderFactory(Codec<C>::typeSpec(), [] { return std::make_unique<TypedCollectionBuilder<C>>(); });
}

// Written by the generator from the schema.
void addGeneratedSerializers(SerializerRegistryBuilder& builder);
void addGeneratedRouteLists(SerializerRegistryBuilder& builder);
void addGeneratedBases(SerializerRegistryBuilder& builder);

}  // namespace dorvo::api::detail
