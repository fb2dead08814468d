#!/usr/bin/env python3
"""Generates the C++ API model (or its serialization codecs) from the schema directory.

usage: generate.py --schema DIR --out DIR --part model|serialization|testing
Writes a file only when its content changed, so unchanged outputs do not trigger rebuilds.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import schema as schema_module  # noqa: E402
from emit_model_header import emit_group_header, emit_classes_header, model_header  # noqa: E402
from emit_model_source import emit_model_source  # noqa: E402

CPP_KEYWORDS = {"class", "default", "delete", "new", "operator", "namespace", "template", "union", "private",
                "public", "protected", "register", "switch", "case", "for", "while", "do", "if", "else", "return",
                "int", "bool", "char", "long", "short", "auto", "const", "static", "struct", "enum", "typename",
                "this", "true", "false", "virtual", "void", "volatile", "explicit", "friend", "inline", "using"}
RESERVED_MEMBERS = {"create", "rebuild", "toBuilder", "build", "tryBuild", "replace", "update", "identical",
                    "payload", "fromPayload", "memberTypes", "of", "is", "get", "hashCode", "toString", "unpack",
                    "checkSlots", "explainFailure", "Data", "Builder", "toDefault", "className"}
# Builders keep their held value in m_held beside one m_<field> slot per field.
RESERVED_FIELDS = {"held"}
# Group names become header and function names; these would collide with the umbrella headers.
RESERVED_GROUPS = {"classes", "codecs", "registry", "codec"}


def write_if_changed(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, encoding="utf-8") as handle:
            if handle.read() == text:
                return
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(text)


def check_names(schema):
    for group in schema.files:
        if not re.fullmatch(r"[a-z][a-z0-9_]*", group) or group in RESERVED_GROUPS:
            raise schema_module.SchemaError(f"{group}.json: a schema file name must be lower_case and not one of "
                                            f"{', '.join(sorted(RESERVED_GROUPS))}")
    for cls in list(schema.classes.values()) + list(schema.bases.values()):
        for field in cls.fields:
            if field.name in CPP_KEYWORDS or field.name in RESERVED_MEMBERS or field.name in RESERVED_FIELDS:
                raise schema_module.SchemaError(f"{cls.name}.{field.name}: name collides with C++ or the model API")
    for name, values in schema.enums.items():
        for value in values:
            if value in CPP_KEYWORDS:
                raise schema_module.SchemaError(f"{name}.{value}: constant collides with a C++ keyword")


def outputs(part, schema):
    if part == "model":
        files = {"include/dorvo/api/model/classes.h": emit_classes_header(schema)}
        for group in schema.files:
            files[f"include/{model_header(group)}"] = emit_group_header(schema, group)
            files[f"src/model_{group}.cpp"] = emit_model_source(schema, group)
        return files
    if part == "testing":
        from emit_testing import emit_testing_header, emit_testing_source
        from emit_samples import emit_samples
        return {"include/dorvo/api/testing/typed_dispatch.h": emit_testing_header(schema),
                "src/typed_dispatch.cpp": emit_testing_source(schema),
                "samples.json": emit_samples(schema)}
    from emit_codecs import (codecs_header, emit_codecs_header, emit_codecs_source, emit_group_codecs_header,
                             emit_group_registry, emit_registry_groups_header, emit_registry_tables)
    files = {"include/dorvo/api/serialization/codecs.h": emit_codecs_header(schema),
             "src/registry_groups.h": emit_registry_groups_header(schema),
             "src/registry_tables.cpp": emit_registry_tables(schema)}
    for group in schema.files:
        files[f"include/{codecs_header(group)}"] = emit_group_codecs_header(schema, group)
        files[f"src/codecs_{group}.cpp"] = emit_codecs_source(schema, group)
        files[f"src/registry_{group}.cpp"] = emit_group_registry(schema, group)
    return files


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--schema", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--part", choices=["model", "serialization", "testing"], required=True)
    parser.add_argument("--list", action="store_true", help="print the output paths and exit")
    args = parser.parse_args()
    try:
        schema = schema_module.load(args.schema)
        check_names(schema)
    except (schema_module.SchemaError, KeyError) as error:
        print(f"api model schema error: {error}", file=sys.stderr)
        return 1
    files = outputs(args.part, schema)
    if args.list:
        print(";".join(os.path.join(args.out, name) for name in files))
        return 0
    for name, text in files.items():
        write_if_changed(os.path.join(args.out, name), text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
