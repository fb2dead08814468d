"""Loads and checks the API model schema (every *.json of a directory, merged in name order)."""
import json
import os
import re
import sys

PRIMITIVES = {"string", "int", "bool", "datetime", "json"}
COLLECTION = re.compile(r"^(list|set|map)<(.+)>$")


class SchemaError(Exception):
    pass


class Type:
    """A field type: kind is one of primitive, enum, class, list, set, map."""

    def __init__(self, kind, name=None, element=None):
        self.kind = kind
        self.name = name
        self.element = element

    def __repr__(self):
        return f"Type({self.kind}, {self.name}, {self.element})"


class Field:
    def __init__(self, raw, owner):
        self.name = raw["name"]
        self.type_text = raw["type"]
        self.required = bool(raw["required"])
        self.key = raw.get("key", self.name)
        self.secret = bool(raw.get("secret", False))
        self.owner = owner
        self.type = None


class ClassDef:
    def __init__(self, raw, file_name):
        self.name = raw["name"]
        self.kind = raw["kind"]
        self.doc = raw.get("doc", "")
        self.file = os.path.splitext(file_name)[0]
        self.fields = [Field(f, self) for f in raw.get("fields", [])]
        self.wire_order = raw.get("wireOrder")
        self.base = raw.get("base")
        self.variants = raw.get("variants", [])
        self.members = raw.get("members", [])
        self.discriminator = raw.get("discriminator")
        self.default_of = None  # for generated default classes: the base's name

    @property
    def cpp_name(self):
        return "Default" + self.default_of if self.default_of else self.name

    @property
    def wire_name(self):
        return "$" + self.default_of if self.default_of else self.name

    def wire_fields(self):
        if not self.wire_order:
            return list(self.fields)
        by_name = {f.name: f for f in self.fields}
        return [by_name[n] for n in self.wire_order]


class Schema:
    def __init__(self):
        self.enums = {}  # name -> values (declaration order)
        self.enum_files = {}  # enum name -> the group (schema file name without .json) that defines it
        self.classes = {}  # name -> ClassDef (plain classes, wrappers, default classes)
        self.bases = {}  # name -> ClassDef of kind base
        self.order = []  # class names in schema order
        self.files = []
        self.dependencies = {}  # group -> the other groups it names

    def concrete(self):
        return [self.classes[n] for n in self.order]

    def group_classes(self, group):
        return [c for c in self.concrete() if c.file == group]

    def group_enums(self, group):
        return [name for name in self.enums if self.enum_files[name] == group]

    def group_bases(self, group):
        return [b for b in self.bases.values() if b.file == group]

    def group_dependencies(self, group):
        """The other groups whose classes or enums the group's classes name (field types, one-of
        members, base variants), in schema file order."""
        return [g for g in self.files if g in self.dependencies.get(group, set())]

    def groups_in_include_order(self):
        """Every group after the groups it depends on."""
        done = []

        def visit(group):
            if group in done:
                return
            for dep in self.group_dependencies(group):
                visit(dep)
            done.append(group)

        for group in self.files:
            visit(group)
        return done


def parse_type(text, schema, where):
    m = COLLECTION.match(text)
    if m:
        return Type(m.group(1), element=parse_type(m.group(2), schema, where))
    if text in PRIMITIVES:
        return Type("primitive", text)
    if text in schema.enums:
        return Type("enum", text)
    if text in schema.classes:
        return Type("class", text)
    raise SchemaError(f"{where}: unknown type '{text}'")


def load(schema_dir):
    schema = Schema()
    files = sorted(f for f in os.listdir(schema_dir) if f.endswith(".json"))
    if not files:
        raise SchemaError(f"no schema files in {schema_dir}")
    raw_classes = []
    for name in files:
        with open(os.path.join(schema_dir, name), encoding="utf-8") as handle:
            try:
                data = json.load(handle)
            except json.JSONDecodeError as error:
                raise SchemaError(f"{name}: {error}") from error
        schema.files.append(os.path.splitext(name)[0])
        for enum in data.get("enums", []):
            if enum["name"] in schema.enums:
                raise SchemaError(f"{name}: enum {enum['name']} defined twice")
            if len(set(enum["values"])) != len(enum["values"]) or not enum["values"]:
                raise SchemaError(f"{name}: enum {enum['name']} has empty or repeated values")
            schema.enums[enum["name"]] = list(enum["values"])
            schema.enum_files[enum["name"]] = schema.files[-1]
        for raw in data.get("classes", []):
            raw_classes.append(ClassDef(raw, name))
    for cls in raw_classes:
        if cls.kind not in ("class", "base", "oneOf"):
            raise SchemaError(f"{cls.name}: unknown kind '{cls.kind}'")
        if cls.name in schema.classes or cls.name in schema.bases or cls.name in schema.enums:
            raise SchemaError(f"{cls.name}: defined twice")
        if cls.kind == "base":
            schema.bases[cls.name] = cls
            default = ClassDef({"name": cls.name, "kind": "class",
                                "fields": [], "doc": f"The default class of {cls.name}: the base's fields only."},
                               cls.file + ".json")
            default.fields = cls.fields
            default.default_of = cls.name
            schema.classes["$" + cls.name] = default
            schema.order.append("$" + cls.name)
        else:
            if cls.kind == "oneOf":
                cls.fields = [Field({"name": "oneOf", "type": "oneOf", "required": True}, cls)]
            schema.classes[cls.name] = cls
            schema.order.append(cls.name)
    _resolve(schema)
    return schema


def _resolve(schema):
    for cls in list(schema.classes.values()) + list(schema.bases.values()):
        names = [f.name for f in cls.fields]
        if len(set(names)) != len(names):
            raise SchemaError(f"{cls.name}: repeated field names")
        keys = [f.key for f in cls.fields]
        if len(set(keys)) != len(keys):
            raise SchemaError(f"{cls.name}: repeated JSON keys")
        for field in cls.fields:
            if cls.kind == "oneOf":
                field.type = Type("oneof", cls.name)
                continue
            field.type = parse_type(field.type_text, schema, f"{cls.name}.{field.name}")
            if field.secret and not (field.type.kind == "primitive" and field.type.name == "string") and not (
                    field.type.kind == "map" and field.type.element.kind == "primitive"
                    and field.type.element.name == "string"):
                raise SchemaError(f"{cls.name}.{field.name}: 'secret' only on string or map<string> fields")
        if cls.wire_order is not None and sorted(cls.wire_order) != sorted(names):
            raise SchemaError(f"{cls.name}: wireOrder is not a permutation of the fields")
    for cls in schema.classes.values():
        if cls.kind == "oneOf":
            if not cls.members:
                raise SchemaError(f"{cls.name}: one-of without members")
            for member in cls.members:
                if member not in schema.classes or schema.classes[member].kind != "class":
                    raise SchemaError(f"{cls.name}: member {member} is not a plain class")
            disc = cls.discriminator
            if disc is not None:
                mapped = list(disc["mapping"].values())
                if sorted(mapped) != sorted(cls.members):
                    raise SchemaError(f"{cls.name}: discriminator mapping must name every member once")
        if cls.base:
            base = schema.bases.get(cls.base)
            if base is None:
                raise SchemaError(f"{cls.name}: unknown base {cls.base}")
            tail = cls.fields[len(cls.fields) - len(base.fields):]
            if [(f.name, f.type_text, f.required) for f in tail] != [
                    (f.name, f.type_text, f.required) for f in base.fields]:
                raise SchemaError(f"{cls.name}: must end with the fields of {cls.base}")
    for base in schema.bases.values():
        for variant in base.variants:
            if variant not in schema.classes or schema.classes[variant].base != base.name:
                raise SchemaError(f"{base.name}: variant {variant} does not name it as its base")
    _group_dependencies(schema)


def _group_of_type(t, schema):
    while t.kind in ("list", "set", "map"):
        t = t.element
    if t.kind == "class":
        return schema.classes[t.name].file
    if t.kind == "enum":
        return schema.enum_files[t.name]
    return None


def _group_dependencies(schema):
    """Each group's header includes the headers of the groups it names, so the groups must not
    name each other in a cycle."""
    deps = {group: set() for group in schema.files}
    for cls in list(schema.classes.values()) + list(schema.bases.values()):
        named = [_group_of_type(f.type, schema) for f in cls.fields if f.type.kind != "oneof"]
        named += [schema.classes[m].file for m in cls.members]
        named += [schema.classes[v].file for v in cls.variants]
        for group in named:
            if group is not None and group != cls.file:
                deps[cls.file].add(group)
    schema.dependencies = deps
    state = {}

    def visit(group, path):
        if state.get(group) == "done":
            return
        if state.get(group) == "open":
            cycle = path[path.index(group):] + [group]
            raise SchemaError("schema files name each other in a cycle: " + " -> ".join(cycle))
        state[group] = "open"
        for dep in sorted(deps[group]):
            visit(dep, path + [group])
        state[group] = "done"

    for group in schema.files:
        visit(group, [])


if __name__ == "__main__":
    try:
        s = load(sys.argv[1])
    except SchemaError as e:
        print(f"schema error: {e}", file=sys.stderr)
        sys.exit(1)
    print(f"{len(s.classes)} classes, {len(s.bases)} bases, {len(s.enums)} enums")
