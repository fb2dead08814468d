"""Emits the JSON codecs of the value classes and the registry's generated tables."""
from cpp_types import GENERATED_NOTE, cpp_type, category, cap, cpp_string, builder_name, cpp_file
from emit_model_header import model_header

# The start of a reader that takes only a JSON object.
REQUIRE_OBJECT = ["  if (!json.is_object()) {", '    status.typeError("object", json);', "    return std::nullopt;",
                  "  }"]


def codecs_header(group):
    """The include path of a group's codec header."""
    return f"dorvo/api/serialization/{group}_codecs.h"


def group_codec_types(schema, group):
    return [c.cpp_name for c in schema.group_classes(group)] + [b.name for b in schema.group_bases(group)]


def emit_group_codecs_header(schema, group):
    """The codecs of a group's classes and bases (enums have one generic codec)."""
    out = []
    for name in group_codec_types(schema, group):
        out.append("template <>")
        out.append(f"struct Codec<{name}> {{")
        out.append("  static TypeSpec typeSpec();")
        out.append(f"  static nlohmann::ordered_json write(const {name}& value);")
        out.append(f"  static std::optional<{name}> read(const nlohmann::ordered_json& json, detail::ReadStatus& status);")
        out.append("};")
        out.append("")
    includes = [f'#include "{model_header(group)}"', '#include "dorvo/api/serialization/codec.h"']
    return cpp_file(includes, "dorvo::api", out, pragma_once=True)


def emit_codecs_header(schema):
    """Every group's codecs: for code that uses the whole API (tests, tools)."""
    includes = [f'#include "{codecs_header(group)}"' for group in schema.groups_in_include_order()]
    return "\n".join(["#pragma once", "", GENERATED_NOTE, "", "// Every API group. A feature includes the groups it uses."]
                     + includes) + "\n"


def codec_includes(schema, group):
    """A group's codec header and those of the groups its classes name."""
    return [f'#include "{codecs_header(g)}"' for g in [group] + schema.group_dependencies(group)]


def emit_class_codec(cls, schema):
    n = cls.cpp_name
    b = builder_name(cls)
    out = [f"TypeSpec Codec<{n}>::typeSpec() {{ return TypeSpec({cpp_string(cls.wire_name)}); }}", ""]
    out.append(f"nlohmann::ordered_json Codec<{n}>::write(const {n}& value) {{")
    out.append("  nlohmann::ordered_json json = nlohmann::ordered_json::object();")
    for f in cls.wire_fields():
        t = cpp_type(f.type, schema)
        if f.required:
            out.append(f"  detail::appendMember(json, {cpp_string(f.key)}, Codec<{t}>::write(value.{f.name}()));")
        else:
            out.append(f"  if (value.{f.name}()) {{")
            out.append(f"    detail::appendMember(json, {cpp_string(f.key)}, Codec<{t}>::write(*value.{f.name}()));")
            out.append("  }")
    out.append("  return json;")
    out.append("}")
    out.append("")
    out.append(f"std::optional<{n}> Codec<{n}>::read(const nlohmann::ordered_json& json, detail::ReadStatus& status) {{")
    out += REQUIRE_OBJECT
    out.append(f"  {b} builder;")
    out.append("  for (auto it = json.begin(); it != json.end(); ++it) {")
    out.append("    const nlohmann::ordered_json& member = it.value();")
    out.append("    if (member.is_null()) continue;")
    out.append("    const std::string& key = it.key();")
    for i, f in enumerate(cls.fields):
        t = cpp_type(f.type, schema)
        kw = "} else if" if i else "if"
        out.append(f"    {kw} (key == {cpp_string(f.key)}) {{")
        out.append(f"      auto read = detail::readLevel<{t}>(member, status);")
        out.append("      if (!read) return std::nullopt;")
        if category(f) == "nested":
            out.append(f"      builder.set{cap(f.name)}(*read);")
        else:
            out.append(f"      builder.set{cap(f.name)}(std::move(*read));")
    if cls.fields:
        out.append("    }")
    out.append("  }")
    out.append("  detail::BuildError error;")
    out.append("  auto value = builder.tryBuild(error);")
    out.append("  if (!value) status.fail(std::move(error.message));")
    out.append("  return value;")
    out.append("}")
    out.append("")
    return out


def emit_wrapper_codec(cls, schema):
    n = cls.cpp_name
    b = builder_name(cls)
    members = [schema.classes[m] for m in cls.members]
    out = [f"TypeSpec Codec<{n}>::typeSpec() {{ return TypeSpec({cpp_string(n)}); }}", ""]
    out.append(f"nlohmann::ordered_json Codec<{n}>::write(const {n}& value) {{")
    out.append("  switch (value.oneOf().index()) {")
    for i, m in enumerate(members):
        out.append(f"    case {i}:")
        out.append(f"      return Codec<{m.cpp_name}>::write(value.oneOf().get<{m.cpp_name}>());")
    out.append("    default:")
    out.append("      throw std::logic_error(\"one-of index out of range\");")
    out.append("  }")
    out.append("}")
    out.append("")
    out.append(f"std::optional<{n}> Codec<{n}>::read(const nlohmann::ordered_json& json, detail::ReadStatus& status) {{")
    disc = cls.discriminator
    if disc is not None:
        out += REQUIRE_OBJECT
        out.append(f"  const auto found = json.find({cpp_string(disc['key'])});")
        out.append("  if (found == json.end() || found->is_null()) {")
        out.append(f"    status.fail(\"{DISC_PREFIX}\");")
        out.append("    return std::nullopt;")
        out.append("  }")
        out.append("  auto text = detail::readLevel<std::string>(*found, status);")
        out.append("  if (!text) return std::nullopt;")
        out.append("  std::optional<OneOfValue> oneOf;")
        for k, (value, member) in enumerate(disc["mapping"].items()):
            m = schema.classes[member]
            i = cls.members.index(member)
            kw = "} else if" if k else "if"
            out.append(f"  {kw} (*text == {cpp_string(value)}) {{")
            out.append(f"    auto member = detail::readLevel<{m.cpp_name}>(json, status);")
            out.append("    if (!member) return std::nullopt;")
            out.append(f"    oneOf.emplace({n}::memberTypes(), {i}, member->payload());")
        out.append("  } else {")
        out.append(f"    status.fail(\"{DISC_PREFIX}\" + *text);")
        out.append("    return std::nullopt;")
        out.append("  }")
    else:
        one_of_name = "OneOf<" + ", ".join(m.wire_name for m in members) + ">"
        out.append("  // Every member is tried, also after a match; a member that fails is forgotten.")
        out.append("  std::optional<OneOfValue> oneOf;")
        out.append("  std::string matched;")
        out.append("  int matches = 0;")
        for i, m in enumerate(members):
            out.append("  {")
            out.append("    detail::ReadStatus trial;")
            out.append(f"    if (auto member = detail::readLevel<{m.cpp_name}>(json, trial)) {{")
            out.append(f"      oneOf.emplace({n}::memberTypes(), {i}, member->payload());")
            out.append(f"      matched += matches++ == 0 ? \"{m.wire_name}\" : \", {m.wire_name}\";")
            out.append("    }")
            out.append("  }")
        out.append("  if (matches != 1) {")
        out.append("    status.fail(matches == 0")
        out.append(f"                    ? std::string(\"failed to deserialize to any of the provided types: {one_of_name}\")")
        out.append("                    : \"more than one match found: [\" + matched + \"]\");")
        out.append(f"    detail::wrapLevel(status, \"{one_of_name}\");")
        out.append("    return std::nullopt;")
        out.append("  }")
    out.append(f"  {b} builder;")
    out.append("  builder.setOneOf(std::move(*oneOf));")
    out.append("  detail::BuildError error;")
    out.append("  return builder.tryBuild(error);")
    out.append("}")
    out.append("")
    return out


DISC_PREFIX = "Couldn't deserialize oneOf for the discriminator value: "


def emit_base_codec(base, schema):
    n = base.name
    d = schema.classes["$" + n].cpp_name
    return [f"TypeSpec Codec<{n}>::typeSpec() {{ return TypeSpec({cpp_string(n)}); }}", "",
            f"nlohmann::ordered_json Codec<{n}>::write(const {n}& value) {{",
            f"  return Codec<{d}>::write(value.toDefault());", "}", "",
            f"std::optional<{n}> Codec<{n}>::read(const nlohmann::ordered_json& json, detail::ReadStatus& status) {{",
            f"  auto value = detail::readLevel<{d}>(json, status);",
            "  if (!value) return std::nullopt;",
            f"  return {n}(*value);", "}", ""]


def emit_codecs_source(schema, group):
    out = []
    for cls in schema.group_classes(group):
        if cls.kind == "oneOf":
            out += emit_wrapper_codec(cls, schema)
        else:
            out += emit_class_codec(cls, schema)
    for base in schema.bases.values():
        if base.file == group:
            out += emit_base_codec(base, schema)
    return cpp_file(codec_includes(schema, group) + ["", "#include <stdexcept>"], "dorvo::api", out)


def collection_types(schema, group):
    """Every collection type that a field of the group uses, once, in first-use order (C++ spelling)."""
    seen = []
    for cls in schema.group_classes(group):
        for f in cls.fields:
            if category(f) == "collection":
                t = cpp_type(f.type, schema)
                if t not in seen:
                    seen.append(t)
    return seen


ROUTE_LISTS = ["FocusRoomDto", "SpaceDto", "ChatMessageDto", "HttpToolResponseDto", "SupportedFileTypeDto",
               "GroupDto", "CreateChatStream200ResponseInner", "UserDto"]


def group_function(group, what):
    """The name of a group's registration function, e.g. addFocusRoomsToolsSerializers."""
    return "add" + "".join(part[:1].upper() + part[1:] for part in group.split("_")) + what


def emit_group_registry(schema, group):
    """The serializers, collection factories, route lists and bases of one group."""
    out = [f"void {group_function(group, 'Serializers')}(SerializerRegistryBuilder& builder) {{"]
    for cls in sorted(schema.group_classes(group), key=lambda c: c.wire_name):
        kind = "Value" if cls.kind == "oneOf" else "Object"
        out.append(f"  builder.add(std::make_shared<Typed{kind}Serializer<{cls.cpp_name}>>());")
    for enum in sorted(schema.group_enums(group)):
        out.append(f"  builder.add(std::make_shared<TypedValueSerializer<{enum}>>());")
    for t in collection_types(schema, group):
        out.append(f"  addCollectionFactory<{t}>(builder);")
    out.append("  (void)builder;")
    out.append("}")
    out.append("")
    out.append(f"void {group_function(group, 'RouteLists')}(SerializerRegistryBuilder& builder) {{")
    for name in ROUTE_LISTS:
        if name in schema.classes and schema.classes[name].file == group:
            out.append(f"  addCollectionFactory<std::vector<{schema.classes[name].cpp_name}>>(builder);")
    out.append("  (void)builder;")
    out.append("}")
    out.append("")
    out.append(f"void {group_function(group, 'Bases')}(SerializerRegistryBuilder& builder) {{")
    for base in schema.group_bases(group):
        out.append(f"  builder.add(std::make_shared<TypedObjectSerializer<{base.name}>>());")
    out.append("  (void)builder;")
    out.append("}")
    out.append("")
    includes = ['#include "registry_internal.h"', '#include "registry_groups.h"', ""] + codec_includes(schema, group)
    return cpp_file(includes, "dorvo::api::detail", out)


def emit_registry_groups_header(schema):
    out = []
    for group in schema.files:
        for what in ("Serializers", "RouteLists", "Bases"):
            out.append(f"void {group_function(group, what)}(SerializerRegistryBuilder& builder);")
    return cpp_file(['#include "dorvo/api/serialization/registry.h"'], "dorvo::api::detail", out, pragma_once=True)


def emit_registry_tables(schema):
    """The registry's entry points: each calls every group's function in schema file order."""
    out = []
    for entry, what in (("addGeneratedSerializers", "Serializers"), ("addGeneratedRouteLists", "RouteLists"),
                        ("addGeneratedBases", "Bases")):
        out.append(f"void {entry}(SerializerRegistryBuilder& builder) {{")
        for group in schema.files:
            out.append(f"  {group_function(group, what)}(builder);")
        out.append("}")
        out.append("")
    # The list of strings belongs to no group.
    out.insert(out.index("void addGeneratedRouteLists(SerializerRegistryBuilder& builder) {") + 1 + len(schema.files),
               "  addCollectionFactory<std::vector<std::string>>(builder);")
    return cpp_file(['#include "registry_internal.h"', '#include "registry_groups.h"'], "dorvo::api::detail", out)
