#!/usr/bin/env python3
"""Validates the API model schema in this directory.

Usage: check_schema.py [SCHEMA_DIR]
Exits 0 and prints the counts when the schema is sound; prints every problem and
exits 1 otherwise. Python 3 standard library only.
"""

import collections
import json
import os
import re
import sys

EXPECTED_FILES = ["billing.json", "chat.json", "company.json", "enums.json",
                  "focus_rooms_tools.json", "resources.json"]
EXPECTED_PLAIN = 92
EXPECTED_ONEOF = 9
EXPECTED_BASES = 5
EXPECTED_CONCRETE = 106
EXPECTED_ENUMS = 22

# Collection types that fields use, with how many fields use each: the registry's
# builder factories are registered once per use, 39 registrations of 21 types.
EXPECTED_COLLECTION_USES = {
    "list<AudioResourceTranscriptSpanDto>": 1,
    "list<ChatStreamEventSourcesDtoAllOfSources>": 2,
    "list<ChatStreamSourceFileResourceDtoAllOfLocation>": 1,
    "list<ChatThreadDto>": 1,
    "list<FocusRoomFileDto>": 1,
    "list<GrantGroupAccessPermissionDto>": 1,
    "list<GrantUserAccessPermissionDto>": 1,
    "list<GroupAccessPermissionDto>": 1,
    "list<UserAccessPermissionDto>": 1,
    "list<PagedResourceDtoItemsInner>": 2,
    "list<SpaceLightDto>": 3,
    "list<ResourcePathAncestorDto>": 3,
    "list<GroupLightDto>": 1,
    "list<string>": 9,
    "set<HttpToolResponseDto>": 1,
    "list<Tool>": 1,
    "list<UserDto>": 1,
    "list<WebSearchWebsiteDto>": 1,
    "list<int>": 1,
    "map<json>": 3,
    "map<string>": 3,
}

PRIMITIVES = {"string", "int", "bool", "datetime", "json"}
IDENT = re.compile(r"^[A-Za-z][A-Za-z0-9]*$")
ENUM_CONST = re.compile(r"^[A-Z][A-Z0-9_]*$")
COLLECTION = re.compile(r"^(list|set|map)<(.+)>$")

CLASS_KEYS = {"name", "kind", "fields", "wireOrder", "base", "doc"}
BASE_KEYS = {"name", "kind", "fields", "variants", "discriminator", "doc"}
ONEOF_KEYS = {"name", "kind", "members", "discriminator", "doc"}
FIELD_KEYS = {"name", "type", "required", "key", "secret"}


class Checker:
    def __init__(self):
        self.errors = []

    def error(self, where, text):
        self.errors.append(f"{where}: {text}")

    def load(self, directory):
        enums, classes = [], []
        names = sorted(n for n in os.listdir(directory) if n.endswith(".json"))
        for missing in sorted(set(EXPECTED_FILES) - set(names)):
            self.error(missing, "file missing")
        for name in names:
            path = os.path.join(directory, name)
            try:
                with open(path, encoding="utf-8") as f:
                    doc = json.load(f, object_pairs_hook=self.no_duplicate_keys(name))
            except (OSError, ValueError) as e:
                self.error(name, f"cannot read: {e}")
                continue
            if not isinstance(doc, dict):
                self.error(name, "top level is not an object")
                continue
            for key in set(doc) - {"enums", "classes"}:
                self.error(name, f"unknown top-level key '{key}'")
            for e in doc.get("enums", []):
                enums.append((name, e))
            for c in doc.get("classes", []):
                classes.append((name, c))
        return enums, classes

    def no_duplicate_keys(self, file_name):
        def hook(pairs):
            seen = {}
            for k, v in pairs:
                if k in seen:
                    self.error(file_name, f"duplicate JSON key '{k}'")
                seen[k] = v
            return seen
        return hook

    def check(self, directory):
        enums, classes = self.load(directory)
        self.enums = {}
        self.classes = {}
        all_names = collections.Counter()

        for file_name, e in enums:
            name = e.get("name")
            where = f"{file_name}: enum {name}"
            all_names[name] += 1
            if not isinstance(name, str) or not IDENT.match(name):
                self.error(where, "bad enum name")
                continue
            for key in set(e) - {"name", "values"}:
                self.error(where, f"unknown attribute '{key}'")
            values = e.get("values")
            if not isinstance(values, list) or not values:
                self.error(where, "values missing or empty")
                continue
            for v in values:
                if not isinstance(v, str) or not ENUM_CONST.match(v):
                    self.error(where, f"bad constant {v!r}")
            for v, n in collections.Counter(values).items():
                if n > 1:
                    self.error(where, f"constant {v} listed {n} times")
            self.enums[name] = e

        for file_name, c in classes:
            name = c.get("name")
            all_names[name] += 1
            if not isinstance(name, str) or not IDENT.match(name):
                self.error(f"{file_name}: class {name}", "bad class name")
                continue
            c["_file"] = file_name
            self.classes[name] = c

        for name, n in all_names.items():
            if n > 1:
                self.error(str(name), f"name defined {n} times")
            if name in PRIMITIVES:
                self.error(str(name), "name clashes with a primitive type")
        # Generated names of default classes must not collide with declared ones.
        for c in self.classes.values():
            if c.get("kind") == "base":
                if "Default" + c["name"] in all_names:
                    self.error(c["name"], "Default" + c["name"] + " already declared")

        for c in self.classes.values():
            kind = c.get("kind")
            if kind == "class":
                self.check_class(c)
            elif kind == "base":
                self.check_base(c)
            elif kind == "oneOf":
                self.check_oneof(c)
            else:
                self.error(self.where(c), f"unknown kind {kind!r}")

        self.check_variant_links()
        self.check_collection_uses()
        return self.counts()

    @staticmethod
    def where(c):
        return f"{c.get('_file')}: {c.get('kind')} {c.get('name')}"

    def resolve(self, type_name, where, field_name):
        """Checks that a field type names something; returns the referenced class, if any."""
        if not isinstance(type_name, str):
            self.error(where, f"field {field_name}: type is not a text")
            return None
        m = COLLECTION.match(type_name)
        if m:
            inner = m.group(2)
            if COLLECTION.match(inner):
                self.error(where, f"field {field_name}: nested collection {type_name}")
                return None
            return self.resolve(inner, where, field_name)
        if type_name in PRIMITIVES or type_name in self.enums:
            return None
        target = self.classes.get(type_name)
        if target is None:
            self.error(where, f"field {field_name}: unknown type {type_name}")
            return None
        if target.get("kind") == "base":
            self.error(where, f"field {field_name}: no field may have a base type ({type_name})")
        return target

    def check_fields(self, c, fields):
        where = self.where(c)
        if not isinstance(fields, list) or not fields:
            self.error(where, "fields missing or empty")
            return []
        names = []
        for f in fields:
            if not isinstance(f, dict):
                self.error(where, "field is not an object")
                continue
            fname = f.get("name")
            for key in set(f) - FIELD_KEYS:
                self.error(where, f"field {fname}: unknown attribute '{key}'")
            if not isinstance(fname, str) or not IDENT.match(fname) or not fname[0].islower():
                self.error(where, f"bad field name {fname!r}")
            names.append(fname)
            if not isinstance(f.get("required"), bool):
                self.error(where, f"field {fname}: required must be true or false")
            self.resolve(f.get("type"), where, fname)
            if "key" in f:
                if not isinstance(f["key"], str) or not f["key"]:
                    self.error(where, f"field {fname}: key must be a non-empty text")
                elif f["key"] == fname:
                    self.error(where, f"field {fname}: key given although equal to the name")
            if "secret" in f:
                if f["secret"] is not True:
                    self.error(where, f"field {fname}: secret may only be true")
                if f.get("type") not in ("string", "map<string>"):
                    self.error(where, f"field {fname}: secret only on string or map<string>")
            if fname == "oneOf":
                self.error(where, "field name oneOf is reserved for one-of wrappers")
        for n, k in collections.Counter(names).items():
            if k > 1:
                self.error(where, f"field {n} declared {k} times")
        keys = [f.get("key", f.get("name")) for f in fields if isinstance(f, dict)]
        for n, k in collections.Counter(keys).items():
            if k > 1:
                self.error(where, f"JSON key {n} used {k} times")
        return names

    def check_class(self, c):
        where = self.where(c)
        for key in set(c) - CLASS_KEYS - {"_file"}:
            self.error(where, f"unknown attribute '{key}'")
        names = self.check_fields(c, c.get("fields"))
        if "wireOrder" in c:
            wire = c["wireOrder"]
            if not isinstance(wire, list) or sorted(map(str, wire)) != sorted(map(str, names)) \
                    or len(wire) != len(names):
                self.error(where, f"wireOrder {wire} is not a permutation of the fields {names}")
            elif wire == names:
                self.error(where, "wireOrder equals the declaration order; leave it out")

    def check_base(self, c):
        where = self.where(c)
        for key in set(c) - BASE_KEYS - {"_file"}:
            self.error(where, f"unknown attribute '{key}'")
        self.check_fields(c, c.get("fields"))
        if "discriminator" not in c or c["discriminator"] is not None:
            self.error(where, "discriminator must be null: a base always reads as its default class")
        variants = c.get("variants")
        if not isinstance(variants, list) or not variants:
            self.error(where, "variants missing or empty")
            return
        for n, k in collections.Counter(variants).items():
            if k > 1:
                self.error(where, f"variant {n} listed {k} times")
        base_fields = c.get("fields") or []
        for v in variants:
            vc = self.classes.get(v)
            if vc is None:
                self.error(where, f"unknown variant {v}")
                continue
            if vc.get("kind") != "class":
                self.error(where, f"variant {v} is not a plain class")
                continue
            if vc.get("base") != c["name"]:
                self.error(where, f"variant {v} does not name this base")
            vfields = vc.get("fields") or []
            tail = vfields[len(vfields) - len(base_fields):] if len(vfields) >= len(base_fields) else []
            strip = lambda f: {k: f.get(k) for k in ("name", "type", "required", "key")}
            if len(vfields) <= len(base_fields) or \
                    [strip(f) for f in tail] != [strip(f) for f in base_fields]:
                self.error(where, f"variant {v} must list its own fields and then the base fields "
                                  f"{[f.get('name') for f in base_fields]} last, in that order and alike")
            own = {f.get("name") for f in vfields[:len(vfields) - len(base_fields)]}
            clash = own & {f.get("name") for f in base_fields}
            if clash:
                self.error(where, f"variant {v} repeats base fields {sorted(clash)} among its own")

    def check_oneof(self, c):
        where = self.where(c)
        for key in set(c) - ONEOF_KEYS - {"_file"}:
            self.error(where, f"unknown attribute '{key}'")
        members = c.get("members")
        if not isinstance(members, list) or len(members) < 2:
            self.error(where, "members missing or fewer than two")
            return
        for n, k in collections.Counter(members).items():
            if k > 1:
                self.error(where, f"member {n} listed {k} times")
        for m in members:
            mc = self.classes.get(m)
            if mc is None:
                self.error(where, f"unknown member {m}")
            elif mc.get("kind") != "class":
                self.error(where, f"member {m} is not a plain class")
        if "discriminator" not in c:
            self.error(where, "discriminator missing (use null for trying every member)")
            return
        d = c["discriminator"]
        if d is None:
            return
        if not isinstance(d, dict) or set(d) != {"key", "mapping"}:
            self.error(where, "discriminator must be null or {key, mapping}")
            return
        mapping = d["mapping"]
        if not isinstance(mapping, dict) or list(mapping.values()) != members:
            self.error(where, "discriminator mapping must name every member once, in member order")
            return
        for value, m in mapping.items():
            mc = self.classes.get(m)
            if mc is None:
                continue
            field = next((f for f in mc.get("fields", []) if f.get("key", f.get("name")) == d["key"]), None)
            if field is None:
                self.error(where, f"member {m} has no field with the key {d['key']}")
                continue
            if not field.get("required"):
                self.error(where, f"member {m}: discriminator field must be required")
            ftype = field.get("type")
            if ftype in self.enums:
                if value not in self.enums[ftype]["values"]:
                    self.error(where, f"discriminator value {value} is not a constant of {ftype}")
            elif ftype != "string":
                self.error(where, f"member {m}: discriminator field has type {ftype}")

    def check_variant_links(self):
        for c in self.classes.values():
            if "base" not in c:
                continue
            base = self.classes.get(c["base"])
            if base is None or base.get("kind") != "base":
                self.error(self.where(c), f"base {c['base']} is not a discriminated base")
            elif c["name"] not in (base.get("variants") or []):
                self.error(self.where(c), f"not listed among the variants of {c['base']}")

    def check_collection_uses(self):
        uses = collections.Counter()
        for c in self.classes.values():
            fields = list(c.get("fields") or [])
            for f in fields:
                t = f.get("type")
                if isinstance(t, str) and COLLECTION.match(t):
                    uses[t] += 1
        if dict(uses) != EXPECTED_COLLECTION_USES:
            for t in sorted(set(uses) | set(EXPECTED_COLLECTION_USES)):
                if uses.get(t, 0) != EXPECTED_COLLECTION_USES.get(t, 0):
                    self.error("collections", f"{t} used by {uses.get(t, 0)} fields, "
                                              f"expected {EXPECTED_COLLECTION_USES.get(t, 0)}")
        self.collection_uses = uses

    def counts(self):
        kinds = collections.Counter(c.get("kind") for c in self.classes.values())
        counts = {
            "plain": kinds["class"],
            "oneOf": kinds["oneOf"],
            "bases": kinds["base"],
            "concrete": kinds["class"] + kinds["oneOf"] + kinds["base"],
            "enums": len(self.enums),
        }
        expected = {"plain": EXPECTED_PLAIN, "oneOf": EXPECTED_ONEOF, "bases": EXPECTED_BASES,
                    "concrete": EXPECTED_CONCRETE, "enums": EXPECTED_ENUMS}
        for k, v in expected.items():
            if counts[k] != v:
                self.error("counts", f"{k}: {counts[k]}, expected {v}")
        return counts


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    checker = Checker()
    counts = checker.check(directory)
    for e in checker.errors:
        print(e, file=sys.stderr)
    print(f"{counts['concrete']} concrete classes ({counts['plain']} plain, {counts['oneOf']} one-of "
          f"wrappers, {counts['bases']} default classes of bases), {counts['enums']} enums, "
          f"{sum(checker.collection_uses.values())} collection fields of "
          f"{len(checker.collection_uses)} types")
    if checker.errors:
        print(f"{len(checker.errors)} problem(s)", file=sys.stderr)
        return 1
    print("schema OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
