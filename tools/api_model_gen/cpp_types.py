"""C++ spellings of schema types and the layout of a generated file, shared by the model and
serialization emitters."""

GENERATED_NOTE = "// Generated from the API model schema. Do not edit."

PRIMITIVE_CPP = {
    "string": "std::string",
    "int": "std::int64_t",
    "bool": "bool",
    "datetime": "DateTime",
    "json": "JsonValue",
}


def cpp_type(t, schema):
    if t.kind == "primitive":
        return PRIMITIVE_CPP[t.name]
    if t.kind == "enum":
        return t.name
    if t.kind == "oneof":
        return "OneOfValue"
    if t.kind == "class":
        return schema.classes[t.name].cpp_name
    inner = cpp_type(t.element, schema)
    return {"list": f"std::vector<{inner}>", "set": f"OrderedSet<{inner}>", "map": f"OrderedMap<{inner}>"}[t.kind]


def member_type(field, schema):
    """The type that stores a field: optional unless the field is required."""
    t = cpp_type(field.type, schema)
    return t if field.required else f"std::optional<{t}>"


def value_accessor_type(field, schema):
    """The return type of a field's accessor on a value."""
    return f"const {member_type(field, schema)}&"


def category(field):
    if field.type.kind == "class":
        return "nested"
    if field.type.kind in ("list", "set", "map"):
        return "collection"
    return "scalar"


def cap(name):
    return name[0].upper() + name[1:]


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def builder_name(cls):
    return cls.cpp_name + "Builder"


def cpp_file(includes, namespace, body, pragma_once=False):
    """The text of a generated file: the note, the include lines (blank lines kept as given), then
    `body` inside `namespace`."""
    head = ["#pragma once", ""] if pragma_once else []
    lines = head + [GENERATED_NOTE, ""] + includes + ["", f"namespace {namespace} {{", ""]
    lines += body + [f"}}  // namespace {namespace}"]
    return "\n".join(lines) + "\n"
