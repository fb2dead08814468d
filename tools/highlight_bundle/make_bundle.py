#!/usr/bin/env python3
"""Writes the code highlighter's script for the client's JavaScript engine (Qt 6.4's V4).

The script is an ECMAScript module whose default export is `hljs`: the repairs of prelude.js,
then highlight.js as published (the common languages) and the added grammars (Dart), changed
where V4 cannot run it as it stands. A module, because Qt compiles the modules of its QML
modules to byte code at build time: the client then neither parses 160 KB of script at run time
nor prints the compiler's notes about the minified code.

Changes to highlight.js:

- `__proto__: null` in an object literal makes V4 add a property named "__proto__" (highlight.js
  would then register a language of that name from null): the entry is dropped.
- V4's patterns know no `\\p{...}` property escapes: each becomes the class of the property's
  characters in the Basic Multilingual Plane.
- A pattern with the flags "g" and "u" never matches in V4: the grammars' `unicodeRegex` is
  switched off and the flag "u" dropped from the literals that carried property escapes.

Every change is counted: when a new highlight.js release no longer matches, the build fails here
instead of shipping a highlighter that silently lost languages.
"""

import argparse
import re
import sys
import unicodedata

# Text of the replaced constructs and how often each must occur in the pinned release.
PROTO_NULL = "__proto__:null,"
PROTO_NULL_COUNT = 2
UNICODE_ON = "unicodeRegex:!0"
UNICODE_OFF = "unicodeRegex:!1"
UNICODE_COUNT = 2
PROPERTY_LITERAL_COUNT = 5

# A regular-expression literal where the minified code puts one: after "(", ",", "=" or ":",
# where a slash cannot be a division.
_ATOM = r"(?:\\.|\[(?:\\.|[^\]\\\n])*\]|[^/\\\[\n])"
LITERAL = re.compile(r"(?<=[(,=:])/(" + _ATOM + r"+)/([dgimsuy]*)")
PROPERTY_ESCAPE = re.compile(r"\\p\{([A-Za-z_]+)\}")


def _is_xid_start(ch):
    return ch.isidentifier()


def _is_xid_continue(ch):
    return ("a" + ch).isidentifier()


def _is_letter(ch):
    return unicodedata.category(ch).startswith("L")


PROPERTIES = {
    "XID_Start": _is_xid_start,
    "XID_Continue": _is_xid_continue,
    "L": _is_letter,
}


def _bmp_ranges(test):
    ranges = []
    start = None
    for code in range(0x10000):
        inside = not 0xD800 <= code <= 0xDFFF and test(chr(code))
        if inside and start is None:
            start = code
        elif not inside and start is not None:
            ranges.append((start, code - 1))
            start = None
    if start is not None:
        ranges.append((start, 0xFFFF))
    return ranges


def _escape(code):
    return "\\u%04X" % code


_range_cache = {}


def class_body(name):
    """The members of a character class for the property, as pattern text."""
    if name not in PROPERTIES:
        raise SystemExit(f"make_bundle: no ranges known for the property escape \\p{{{name}}}")
    if name not in _range_cache:
        parts = []
        for first, last in _bmp_ranges(PROPERTIES[name]):
            parts.append(_escape(first) if first == last else _escape(first) + "-" + _escape(last))
        _range_cache[name] = "".join(parts)
    return _range_cache[name]


def replace_properties(pattern):
    """The pattern with each property escape written as ranges (inside a class) or a class."""
    out = []
    i = 0
    in_class = False
    while i < len(pattern):
        ch = pattern[i]
        match = PROPERTY_ESCAPE.match(pattern, i)
        if match:
            body = class_body(match.group(1))
            out.append(body if in_class else "[" + body + "]")
            i = match.end()
            continue
        if ch == "\\":
            out.append(pattern[i:i + 2])
            i += 2
            continue
        if ch == "[" and not in_class:
            in_class = True
        elif ch == "]" and in_class:
            in_class = False
        out.append(ch)
        i += 1
    return "".join(out)


def transform(script):
    count = script.count(PROTO_NULL)
    if count != PROTO_NULL_COUNT:
        raise SystemExit(f"make_bundle: expected {PROTO_NULL_COUNT} '{PROTO_NULL}', found {count}")
    script = script.replace(PROTO_NULL, "")

    count = script.count(UNICODE_ON)
    if count != UNICODE_COUNT:
        raise SystemExit(f"make_bundle: expected {UNICODE_COUNT} '{UNICODE_ON}', found {count}")
    script = script.replace(UNICODE_ON, UNICODE_OFF)

    literals = 0

    def literal(match):
        nonlocal literals
        if not PROPERTY_ESCAPE.search(match.group(1)):
            return match.group(0)
        literals += 1
        flags = match.group(2).replace("u", "")
        return "/" + replace_properties(match.group(1)) + "/" + flags

    script = LITERAL.sub(literal, script)
    if literals != PROPERTY_LITERAL_COUNT:
        raise SystemExit(
            f"make_bundle: expected {PROPERTY_LITERAL_COUNT} patterns with property escapes, found {literals}")
    if PROPERTY_ESCAPE.search(script):
        raise SystemExit("make_bundle: a property escape is left outside the patterns that were changed")
    return script


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--prelude", required=True, help="repairs run before highlight.js")
    parser.add_argument("--core", required=True, help="highlight.min.js of @highlightjs/cdn-assets")
    parser.add_argument("--language", action="append", default=[],
                        help="a grammar of languages/ to add (repeatable)")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    parts = [read(args.prelude), transform(read(args.core))]
    parts += [read(path) for path in args.language]
    text = "\n;\n".join(parts) + "\n;\nexport default hljs;\n"
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
