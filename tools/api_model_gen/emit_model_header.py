"""Emits the public model header: enums, value classes, builders, base views."""
from cpp_types import (GENERATED_NOTE, cpp_type, category, cap, cpp_string, builder_name, cpp_file,
                       value_accessor_type)


def model_header(group):
    """The include path of a group's model header."""
    return f"dorvo/api/model/{group}.h"


def emit_enums(schema, group):
    out = []
    for name in schema.group_enums(group):
        values = schema.enums[name]
        out.append(f"/// API enum {name}; each constant's name is its wire text.")
        out.append(f"enum class {name} {{ {', '.join(values)} }};")
        out.append("")
        out.append("template <>")
        out.append(f"struct EnumTraits<{name}> {{")
        out.append("  /// The enum's name (its wire name in the serializer registry).")
        out.append(f"  static constexpr std::string_view kName = {cpp_string(name)};")
        out.append("  /// Wire texts in declaration order.")
        texts = ", ".join(cpp_string(v) for v in values)
        out.append(f"  static constexpr std::array<std::string_view, {len(values)}> kNames = {{{texts}}};")
        out.append("  /// Constants in declaration order.")
        consts = ", ".join(f"{name}::{v}" for v in values)
        out.append(f"  static constexpr std::array<{name}, {len(values)}> kValues = {{{consts}}};")
        out.append("};")
        out.append("")
        out.append(f"/// The wire text of a {name} constant.")
        out.append(f"constexpr std::string_view name({name} value) {{")
        out.append(f"  return EnumTraits<{name}>::kNames[static_cast<std::size_t>(value)];")
        out.append("}")
        out.append("")
    return out


def emit_value_class(cls, schema):
    n = cls.cpp_name
    b = builder_name(cls)
    out = []
    out.append(f"/// {cls.doc or 'API value class ' + cls.wire_name + '.'}")
    out.append(f"class {n} {{")
    out.append(" public:")
    out.append(f"  using Builder = {b};")
    out.append("  /// The class name as the wire and the error texts spell it.")
    out.append(f"  static constexpr std::string_view kClassName = {cpp_string(cls.wire_name)};")
    out.append("")
    out.append("  /// A new value: an empty builder, filled by `update`, then built.")
    out.append(f"  static {n} create(const std::function<void({b}&)>& update);")
    out.append("  /// A copy with the changes that `update` makes to a builder of this value.")
    out.append(f"  {n} rebuild(const std::function<void({b}&)>& update) const;")
    out.append("  /// A builder that holds this value; nothing is copied until it is changed.")
    out.append(f"  {b} toBuilder() const;")
    out.append("")
    for f in cls.fields:
        out.append(f"  /// Field {f.name}{'' if f.required else ' (optional)'}.")
        out.append(f"  {value_accessor_type(f, schema)} {f.name}() const;")
    if cls.kind == "oneOf":
        out.append("")
        out.append("  /// The member type list of this wrapper, in index order.")
        out.append("  static const OneOfTypes& memberTypes();")
        for m in cls.members:
            mc = schema.classes[m].cpp_name
            out.append(f"  /// A wrapper around a {mc}.")
            out.append(f"  static {n} of(const {mc}& member);")
        out.append("  /// Whether the member is a T.")
        out.append("  template <class T>")
        out.append("  bool is() const { return oneOf().is<T>(); }")
        out.append("  /// The member as a T (std::bad_cast when it is another class).")
        out.append("  template <class T>")
        out.append("  T get() const { return oneOf().get<T>(); }")
    out.append("")
    out.append("  /// Same class and equal fields.")
    out.append(f"  bool operator==(const {n}& other) const;")
    out.append("  /// The 29-bit hash of the fields, computed anew on every call.")
    out.append("  int hashCode() const;")
    out.append("  /// The multi-line text form (secrets masked).")
    out.append("  std::string toString() const;")
    out.append("  /// Whether both handles share one payload (\"the same object\").")
    out.append(f"  bool identical(const {n}& other) const {{ return m_d == other.m_d; }}")
    out.append("  /// The type-erased payload, as one-of values hold it.")
    out.append("  std::shared_ptr<const detail::ValueData> payload() const;")
    out.append("  /// The value of a payload of this class.")
    out.append(f"  static {n} fromPayload(const std::shared_ptr<const detail::ValueData>& payload);")
    out.append("")
    out.append("  struct Data;")
    out.append("")
    out.append(" private:")
    out.append(f"  friend class {b};")
    out.append(f"  explicit {n}(std::shared_ptr<const Data> data) : m_d(std::move(data)) {{}}")
    out.append("  std::shared_ptr<const Data> m_d;")
    out.append("};")
    out.append("")
    return out


def emit_builder(cls, schema):
    n = cls.cpp_name
    b = builder_name(cls)
    out = []
    out.append(f"/// Mutable builder of {n}: holds a value or fills its slots field by field. Move-only.")
    out.append(f"class {b} {{")
    out.append(" public:")
    out.append("  /// An empty builder: no held value, every slot empty.")
    out.append(f"  {b}();")
    out.append(f"  ~{b}();")
    out.append(f"  {b}({b}&&) noexcept;")
    out.append(f"  {b}& operator=({b}&&) noexcept;")
    out.append(f"  {b}(const {b}&) = delete;")
    out.append(f"  {b}& operator=(const {b}&) = delete;")
    out.append("")
    for f in cls.fields:
        t = cpp_type(f.type, schema)
        c = category(f)
        C = cap(f.name)
        if c == "scalar":
            out.append(f"  /// The {f.name} slot (empty reads as absent).")
            out.append(f"  const std::optional<{t}>& {f.name}();")
            out.append(f"  /// Sets or empties the {f.name} slot.")
            out.append(f"  {b}& set{C}(std::optional<{t}> value);")
        elif c == "nested":
            nb = builder_name(schema.classes[f.type.name])
            out.append(f"  /// The nested builder of {f.name}, created empty on first use.")
            out.append(f"  {nb}& {f.name}();")
            out.append(f"  /// Replaces the nested builder of {f.name}.")
            out.append(f"  {b}& set{C}({nb} builder);")
            out.append(f"  /// Puts a builder that holds `value` into the {f.name} slot.")
            out.append(f"  {b}& set{C}(const {t}& value);")
            out.append(f"  /// Empties the {f.name} slot.")
            out.append(f"  {b}& clear{C}();")
            out.append(f"  /// Whether the {f.name} slot is filled, without creating it.")
            out.append(f"  bool has{C}() const;")
        else:
            out.append(f"  /// The collection of {f.name}, created empty on first use.")
            out.append(f"  {t}& {f.name}();")
            out.append(f"  /// Replaces the collection of {f.name}, or empties the slot.")
            out.append(f"  {b}& set{C}(std::optional<{t}> value);")
            out.append(f"  /// Whether the {f.name} slot is filled, without creating it.")
            out.append(f"  bool has{C}() const;")
    out.append("")
    out.append("  /// The value: the held one, or a new one from the slots; throws MissingRequiredFieldError")
    out.append("  /// or NestedBuilderError.")
    out.append(f"  {n} build();")
    out.append("  /// Like build, but reports a failure in `error` instead of throwing.")
    out.append(f"  std::optional<{n}> tryBuild(detail::BuildError& error);")
    out.append("  /// Holds `value` from now on.")
    out.append(f"  {b}& replace(const {n}& value);")
    out.append("  /// Calls `fn` with this builder.")
    out.append(f"  {b}& update(const std::function<void({b}&)>& fn);")
    out.append("")
    out.append(" private:")
    out.append("  void unpack();")
    out.append("  bool checkSlots(detail::BuildError& error);")
    out.append("  void explainFailure(detail::BuildError& error);")
    out.append(f"  std::optional<{n}> m_held;")
    for f in cls.fields:
        t = cpp_type(f.type, schema)
        c = category(f)
        if c == "nested":
            nb = builder_name(schema.classes[f.type.name])
            out.append(f"  std::unique_ptr<{nb}> m_{f.name};")
        else:
            out.append(f"  std::optional<{t}> m_{f.name};")
    out.append("};")
    out.append("")
    return out


def emit_base_view(base, schema):
    n = base.name
    default = schema.classes["$" + n]
    alts = [default.cpp_name] + [schema.classes[v].cpp_name for v in base.variants]
    out = []
    out.append(f"/// Common type of {', '.join(alts[1:])} and the default class {default.cpp_name}: holds one")
    out.append("/// of them and reads the base's fields from it.")
    out.append(f"class {n} {{")
    out.append(" public:")
    out.append(f"  static constexpr std::string_view kClassName = {cpp_string(n)};")
    for a in alts:
        out.append(f"  /// Views a {a} as a {n}.")
        out.append(f"  {n}(const {a}& value) : m_value(value) {{}}  // NOLINT(google-explicit-constructor)")
    out.append("")
    for f in base.fields:
        out.append(f"  /// Base field {f.name}.")
        out.append(f"  {value_accessor_type(f, schema)} {f.name}() const {{")
        out.append(f"    return std::visit([](const auto& v) -> {value_accessor_type(f, schema)} {{ return v.{f.name}(); }}, m_value);")
        out.append("  }")
    out.append("  /// Whether the held value is a T.")
    out.append("  template <class T>")
    out.append("  bool is() const { return std::holds_alternative<T>(m_value); }")
    out.append("  /// The held value as a T (std::bad_variant_access otherwise).")
    out.append("  template <class T>")
    out.append("  const T& get() const { return std::get<T>(m_value); }")
    out.append("  /// Class name of the held value.")
    out.append("  std::string_view className() const {")
    out.append("    return std::visit([](const auto& v) { return std::decay_t<decltype(v)>::kClassName; }, m_value);")
    out.append("  }")
    out.append(f"  /// The base's fields only, as the default class.")
    out.append(f"  {default.cpp_name} toDefault() const;")
    out.append("  /// Equal held values (same class, equal fields).")
    out.append(f"  bool operator==(const {n}& other) const {{ return m_value == other.m_value; }}")
    out.append("  /// The held value's hash code.")
    out.append("  int hashCode() const {")
    out.append("    return std::visit([](const auto& v) { return v.hashCode(); }, m_value);")
    out.append("  }")
    out.append("  /// The held value's text form.")
    out.append("  std::string toString() const {")
    out.append("    return std::visit([](const auto& v) { return v.toString(); }, m_value);")
    out.append("  }")
    out.append("")
    out.append(" private:")
    out.append(f"  std::variant<{', '.join(alts)}> m_value;")
    out.append("};")
    out.append("")
    return out


def emit_group_header(schema, group):
    """A group's enums, value classes, builders and base views; it includes the groups it names."""
    classes = schema.group_classes(group)
    bases = schema.group_bases(group)
    includes = ["#include <array>", "#include <cstdint>", "#include <functional>", "#include <memory>",
                "#include <optional>", "#include <string>", "#include <string_view>", "#include <variant>",
                "#include <vector>", "",
                '#include "dorvo/api/date_time.h"', '#include "dorvo/api/enum_support.h"',
                '#include "dorvo/api/errors.h"', '#include "dorvo/api/json_value.h"',
                '#include "dorvo/api/one_of_value.h"', '#include "dorvo/api/ordered_map.h"',
                '#include "dorvo/api/ordered_set.h"', '#include "dorvo/api/value_data.h"']
    includes += [f'#include "{model_header(dep)}"' for dep in schema.group_dependencies(group)]
    out = emit_enums(schema, group)
    for cls in classes:
        out.append(f"class {cls.cpp_name};")
        out.append(f"class {builder_name(cls)};")
    if classes:
        out.append("")
    for cls in classes:
        out += emit_value_class(cls, schema)
    for cls in classes:
        out += emit_builder(cls, schema)
    for base in bases:
        out += emit_base_view(base, schema)
    return cpp_file(includes, "dorvo::api", out, pragma_once=True)


def emit_classes_header(schema):
    """Every group's model header: for code that uses the whole API (tests, tools)."""
    includes = [f'#include "{model_header(group)}"' for group in schema.groups_in_include_order()]
    return "\n".join(["#pragma once", "", GENERATED_NOTE, "", "// Every API group. A feature includes the groups it uses."]
                     + includes) + "\n"
