#!/usr/bin/env python3
"""Checks the text tables and generates the C++ texts classes from them.

Every language has one JSON table of key -> text with the same keys. A text may hold
placeholders, written {name}; the same placeholders must appear in every language (in any
order). A key becomes a C++ accessor and a QML property, so it must be an identifier that is
neither a reserved word nor a name the generated classes use themselves.

    generate_texts.py --table en=en.json --table de=de.json [--out DIR]

Without --out only the check runs. Any failure is printed and exits with status 1.
"""

import argparse
import json
import os
import re
import sys

PLACEHOLDER = re.compile(r"\{([A-Za-z_][A-Za-z0-9_]*)\}")
IDENTIFIER = re.compile(r"^[a-z][A-Za-z0-9]*$")

# C++ and JavaScript reserved words, and names that QObject, QML or the generated classes use.
RESERVED = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t char32_t
class compl concept const consteval constexpr constinit const_cast continue co_await co_return co_yield
decltype default delete do double dynamic_cast else enum explicit export extern false float for friend
goto if inline int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private
protected public register reinterpret_cast requires return short signed sizeof static static_assert
static_cast struct switch template this thread_local throw true try typedef typeid typename union
unsigned using virtual void volatile wchar_t while xor xor_eq
arguments await debugger eval finally function implements import in instanceof interface let package
super typeof var with yield undefined null
objectName parent destroyed deleteLater children keys textOf localeName textsChanged setLocalizations
localizations signals slots emit
""".split())


def fail(errors):
    for error in errors:
        print(f"texts: {error}", file=sys.stderr)
    sys.exit(1)


def load_table(path):
    def no_duplicates(pairs):
        seen = {}
        for key, value in pairs:
            if key in seen:
                raise ValueError(f'key "{key}" appears twice')
            seen[key] = value
        return seen

    try:
        with open(path, encoding="utf-8") as handle:
            table = json.load(handle, object_pairs_hook=no_duplicates)
    except (OSError, ValueError) as error:
        fail([f"{path}: {error}"])
    if not isinstance(table, dict):
        fail([f"{path}: the table must be a JSON object of key -> text"])
    return table


def check(tables):
    """Returns the list of problems across the tables (dict language -> (path, table))."""
    errors = []
    languages = list(tables)
    all_keys = []
    for language in languages:
        for key in tables[language][1]:
            if key not in all_keys:
                all_keys.append(key)
    for key in all_keys:
        if not IDENTIFIER.match(key):
            errors.append(f'key "{key}": must start with a lower-case letter and hold only letters and digits')
        elif key in RESERVED:
            errors.append(f'key "{key}": is a reserved or already used name; choose another')
        placeholders = {}
        for language in languages:
            path, table = tables[language]
            if key not in table:
                errors.append(f'key "{key}": missing in language "{language}" ({path})')
                continue
            text = table[key]
            if not isinstance(text, str):
                errors.append(f'key "{key}" in "{language}": the text must be a string')
                continue
            stray = PLACEHOLDER.sub("", text)
            if "{" in stray or "}" in stray:
                errors.append(f'key "{key}" in "{language}": a brace that is not a {{placeholder}}')
            placeholders[language] = sorted(set(PLACEHOLDER.findall(text)))
        distinct = {tuple(names) for names in placeholders.values()}
        if len(distinct) > 1:
            described = ", ".join(f'{language}: {{{", ".join(names)}}}' for language, names in placeholders.items())
            errors.append(f'key "{key}": the placeholders differ between languages ({described})')
    return errors, all_keys


def cpp_string(text):
    out = []
    for char in text:
        if char == "\\":
            out.append("\\\\")
        elif char == '"':
            out.append('\\"')
        elif char == "\n":
            out.append("\\n")
        elif char == "\t":
            out.append("\\t")
        elif ord(char) < 0x20:
            out.append(f"\\x{ord(char):02x}\"u\"")
        else:
            out.append(char)
    return 'u"' + "".join(out) + '"'


def comment_text(text):
    return text.replace("\n", "\\n").replace("*/", "* /")


def params_of(text):
    names = []
    for name in PLACEHOLDER.findall(text):
        if name not in names:
            names.append(name)
    return names


def body_of(text):
    """A C++ expression that builds the text, with the placeholders as QString parameters."""
    parts = []
    position = 0
    for match in PLACEHOLDER.finditer(text):
        if match.start() > position:
            parts.append(f"QStringLiteral({cpp_string(text[position:match.start()])})")
        parts.append(f"QString({match.group(1)})")
        position = match.end()
    if position < len(text) or not parts:
        parts.append(f"QStringLiteral({cpp_string(text[position:])})")
    return " + ".join(parts)


def signature(key, names):
    return f"{key}(" + ", ".join(f"const QString &{name}" for name in names) + ")"


def class_suffix(language):
    return language[:1].upper() + language[1:]


def generate(tables, keys, out):
    languages = list(tables)
    first = tables[languages[0]][1]
    include_dir = os.path.join(out, "include", "dorvo", "shell")
    src_dir = os.path.join(out, "src")
    os.makedirs(include_dir, exist_ok=True)
    os.makedirs(src_dir, exist_ok=True)

    header = [
        "// Generated by app/shell/texts/generate_texts.py from the text tables; edit the tables.",
        "#pragma once",
        "",
        "#include <QString>",
        "#include <QStringList>",
        "",
        "namespace dorvo::shell {",
        "",
        "/// The texts of one language: one accessor per text; texts with placeholders take them as",
        "/// parameters.",
        "class AppLocalizations {",
        "public:",
        "    virtual ~AppLocalizations() = default;",
        "    /// The canonical name of the language (\"" + "\", \"".join(languages) + "\").",
        "    virtual QString localeName() const = 0;",
        "    /// Every text key, in table order.",
        "    static const QStringList &keys();",
        "    /// The text of a key without placeholders, or a null string for an unknown key or one with placeholders.",
        "    QString textOf(const QString &key) const;",
        "",
    ]
    for key in keys:
        header.append(f'    /// "{comment_text(first[key])}"')
        header.append(f"    virtual QString {signature(key, params_of(first[key]))} const = 0;")
    header += ["};", ""]
    for language in languages:
        name = "AppLocalizations" + class_suffix(language)
        header += [
            f'/// The texts in "{language}".',
            f"class {name} final : public AppLocalizations {{",
            "public:",
            f'    QString localeName() const override {{ return QStringLiteral("{language}"); }}',
        ]
        table = tables[language][1]
        for key in keys:
            header.append(f"    QString {signature(key, params_of(table[key]))} const override;")
        header += ["};", ""]
    header += ["}  // namespace dorvo::shell", ""]

    source = [
        "// Generated by app/shell/texts/generate_texts.py from the text tables; edit the tables.",
        '#include "dorvo/shell/app_localizations.h"',
        "",
        "namespace dorvo::shell {",
        "",
        "const QStringList &AppLocalizations::keys()",
        "{",
        "    static const QStringList all = {",
    ]
    for key in keys:
        source.append(f'        QStringLiteral("{key}"),')
    source += ["    };", "    return all;", "}", "", "QString AppLocalizations::textOf(const QString &key) const", "{"]
    for key in keys:
        if not params_of(first[key]):
            source.append(f'    if (key == QLatin1String("{key}"))')
            source.append(f"        return {key}();")
    source += ["    return {};", "}", ""]
    for language in languages:
        name = "AppLocalizations" + class_suffix(language)
        table = tables[language][1]
        for key in keys:
            names = params_of(first[key])
            source += [
                f"QString {name}::{signature(key, names)} const",
                "{",
                f"    return {body_of(table[key])};",
                "}",
                "",
            ]
    source += ["}  // namespace dorvo::shell", ""]

    qml_header = [
        "// Generated by app/shell/texts/generate_texts.py from the text tables; edit the tables.",
        "#pragma once",
        "",
        '#include "dorvo/shell/app_localizations.h"',
        "",
        "#include <QObject>",
        "#include <QtQml/qqmlregistration.h>",
        "",
        "#include <memory>",
        "",
        "namespace dorvo::shell {",
        "",
        "/// The texts of the current language for views: one property per text, all changing together",
        "/// when the language changes. Texts with placeholders are functions; a binding that calls one",
        "/// also reads `localeName`, so that it is evaluated again after a change of language.",
        "class AppTexts : public QObject {",
        "    Q_OBJECT",
        "    QML_ELEMENT",
        '    QML_UNCREATABLE("AppTexts comes from currentTextsProvider")',
        "    /// The language's canonical name.",
        "    Q_PROPERTY(QString localeName READ localeName NOTIFY textsChanged)",
    ]
    for key in keys:
        if not params_of(first[key]):
            qml_header.append(f'    /// "{comment_text(first[key])}"')
            qml_header.append(f"    Q_PROPERTY(QString {key} READ {key} NOTIFY textsChanged)")
    qml_header += [
        "",
        "public:",
        "    /// Texts in `localizations`' language.",
        "    explicit AppTexts(std::shared_ptr<const AppLocalizations> localizations, QObject *parent = nullptr);",
        "",
        "    /// The texts shown now.",
        "    const AppLocalizations &localizations() const { return *m_localizations; }",
        "    /// Switches to other texts; signals only when the language differs.",
        "    void setLocalizations(std::shared_ptr<const AppLocalizations> localizations);",
        "    /// The language's canonical name.",
        "    QString localeName() const { return m_localizations->localeName(); }",
        "",
    ]
    for key in keys:
        names = params_of(first[key])
        if names:
            qml_header.append(f'    /// "{comment_text(first[key])}"')
            call = ", ".join(names)
            qml_header.append(
                f"    Q_INVOKABLE QString {signature(key, names)} const {{ return m_localizations->{key}({call}); }}")
        else:
            qml_header.append(f"    QString {key}() const {{ return m_localizations->{key}(); }}")
    qml_header += [
        "",
        "signals:",
        "    /// The language changed, and with it every text.",
        "    void textsChanged();",
        "",
        "private:",
        "    std::shared_ptr<const AppLocalizations> m_localizations;",
        "};",
        "",
        "}  // namespace dorvo::shell",
        "",
    ]
    qml_source = [
        "// Generated by app/shell/texts/generate_texts.py from the text tables; edit the tables.",
        '#include "dorvo/shell/app_texts.h"',
        "",
        "namespace dorvo::shell {",
        "",
        "AppTexts::AppTexts(std::shared_ptr<const AppLocalizations> localizations, QObject *parent)",
        "    : QObject(parent), m_localizations(std::move(localizations))",
        "{",
        "}",
        "",
        "void AppTexts::setLocalizations(std::shared_ptr<const AppLocalizations> localizations)",
        "{",
        "    const bool changed = localizations->localeName() != m_localizations->localeName();",
        "    m_localizations = std::move(localizations);",
        "    if (changed)",
        "        emit textsChanged();",
        "}",
        "",
        "}  // namespace dorvo::shell",
        "",
    ]

    def write(path, lines):
        text = "\n".join(lines)
        # Unchanged output keeps its time stamp, so an edit of one table does not rebuild more than needed.
        if os.path.exists(path):
            with open(path, encoding="utf-8") as handle:
                if handle.read() == text:
                    return
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(text)

    write(os.path.join(include_dir, "app_localizations.h"), header)
    write(os.path.join(src_dir, "app_localizations.cpp"), source)
    write(os.path.join(include_dir, "app_texts.h"), qml_header)
    write(os.path.join(src_dir, "app_texts.cpp"), qml_source)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--table", action="append", required=True, metavar="LANGUAGE=PATH")
    parser.add_argument("--out")
    args = parser.parse_args()

    tables = {}
    for entry in args.table:
        language, _, path = entry.partition("=")
        if not re.match(r"^[a-z]{2,3}$", language) or not path:
            fail([f'"{entry}": expected LANGUAGE=PATH with a two- or three-letter language code'])
        tables[language] = (path, load_table(path))
    if len(tables) < 2:
        fail(["at least two languages are needed"])

    errors, keys = check(tables)
    if errors:
        fail(errors)
    if args.out:
        generate(tables, keys, args.out)


if __name__ == "__main__":
    main()
