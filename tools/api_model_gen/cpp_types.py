"""C++ spellings of schema types, shared by the model and serialization emitters."""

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
