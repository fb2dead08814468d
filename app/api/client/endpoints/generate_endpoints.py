#!/usr/bin/env python3
"""Writes the endpoint groups of the API client from routes.json (standard library only).

Usage: generate_endpoints.py routes.json <include-dir> <source-dir>

One header and one source per endpoint group, and an umbrella header that includes them all.
"""
import json
import os
import re
import sys

CPP_QUERY_TYPES = {"string": "std::string", "int": "std::int64_t", "bool": "bool", "list": "std::vector<std::string>"}


CPP_KEYWORDS = {"inline", "delete", "new", "default", "class", "namespace", "template", "operator", "register"}


def ident(name):
    """A wire name as a C++ parameter name (a keyword such as "inline" gets an underscore)."""
    return name + "_" if name in CPP_KEYWORDS else name


def result_type(result):
    if result is None:
        return None
    match = re.fullmatch(r"list<(\w+)>", result)
    return f"std::vector<{match.group(1)}>" if match else result


def path_params(path):
    seen = []
    for name in re.findall(r"\{(\w+)\}", path):
        if name not in seen:
            seen.append(name)
    return seen


def arguments(method):
    """The C++ parameters: path values, the body, required query values, then optional ones."""
    args = [f"const std::string &{name}" for name in path_params(method["path"])]
    body = method.get("body")
    if body == "text":
        args.append("const std::string &body")
    elif body:
        args.append(f"const {body} &body")
    query = [q for q in method.get("query", []) if "fixed" not in q]
    args += [f"{CPP_QUERY_TYPES[q['type']]} {ident(q['name'])}" for q in query if not q.get("optional")]
    args += [f"std::optional<{CPP_QUERY_TYPES[q['type']]}> {ident(q['name'])}" for q in query if q.get("optional")]
    return args


def with_defaults(args):
    return [a + " = std::nullopt" if a.startswith("std::optional<") else a for a in args]


def return_type(method):
    result = result_type(method["result"])
    return "http::ScopedTask<http::Response>" if result is None else f"http::ScopedTask<ApiResponse<{result}>>"


def doc(method):
    parts = [method["http"], method["path"]]
    if method.get("query"):
        parts.append("?" + "&".join(q["name"] for q in method["query"]))
    if method.get("body"):
        parts.append("body " + method["body"])
    parts.append("-> " + (method["result"] or "the HTTP response"))
    return " ".join(parts)


def cpp_literal(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return f"std::int64_t{{{value}}}"
    return f'std::string("{value}")'


def query_lines(method):
    lines = []
    for q in method.get("query", []):
        name = q["name"]
        if "fixed" in q:
            lines.append(f'    call.query.emplace_back("{name}", {cpp_literal(q["fixed"])});')
            continue
        value = f"*{ident(name)}" if q.get("optional") else ident(name)
        if q["type"] == "list":
            value = f"encodeCollectionQueryParameter(*m_serializers, {value})"
        line = f'call.query.emplace_back("{name}", {value});'
        lines.append(f"    if ({ident(name)})\n        {line}" if q.get("optional") else f"    {line}")
    return lines


def method_body(group, method):
    params = path_params(method["path"])
    if params:
        values = ", ".join(f'{{"{p}", {p}}}' for p in params)
        path = f'detail::expandPath("{method["path"]}", {{{values}}})'
    else:
        path = f'QStringLiteral("{method["path"]}")'
    result = result_type(method["result"]) or "void"
    body = method.get("body")
    body_arg = "detail::NoBody{}" if not body else ("std::string(body)" if body == "text" else f"{body}(body)")
    lines = [f"{return_type(method)} {group}::{method['name']}({', '.join(['http::RequestScope &scope'] + arguments(method))}) const", "{",
             f'    detail::RouteCall call{{"{method["http"]}", {path}, {{}}}};']
    lines += query_lines(method)
    lines.append(f"    return scope.guard(detail::invoke<{result}>(m_http, m_serializers, std::move(call), {body_arg}, scope.token()));")
    lines.append("}")
    return "\n".join(lines)


def file_stem(group_name):
    """ChatApi -> chat, FocusRoomsApi -> focus_rooms, HttpToolsApi -> http_tools."""
    base = group_name[:-3] if group_name.endswith("Api") else group_name
    return re.sub(r"(?<!^)(?=[A-Z])", "_", base).lower()


def model_classes(group):
    """The model classes a group's signatures name, for forward declarations."""
    names = set()
    for method in group["methods"]:
        result = method.get("result")
        if result:
            names.add(re.fullmatch(r"(?:list<)?(\w+)>?", result).group(1))
        body = method.get("body")
        if body and body != "text":
            names.add(body)
    return sorted(names)


def header(group):
    name = group["name"]
    out = ["#pragma once", "", "// Generated from routes.json by generate_endpoints.py; do not edit.", "",
           '#include "dorvo/api/client/endpoint_call.h"', "",
           "#include <cstdint>", "#include <memory>", "#include <optional>", "#include <string>", "#include <vector>", "",
           "namespace dorvo::api {", "",
           "// The model classes are declared only: a caller that reads a result includes their header.",
           "class ApiClient;", "class SerializerRegistry;"]
    out += [f"class {cls};" for cls in model_classes(group)]
    out += ["",
            f"/// The endpoint group {name}: holds the client's HTTP client and the serializer registry, nothing else.",
            "/// Every method sends in the caller's scope: once the scope ends, the request is aborted and the",
            "/// awaiting coroutine is never resumed.",
            f"class {name} {{", "public:",
            "    /// A group sending through `http` and reading with `serializers`.",
            f"    {name}(std::shared_ptr<http::HttpClient> http, const SerializerRegistry &serializers);"]
    if group["factory"].endswith("::create"):
        out += ["    /// A new group from the client's HTTP client and the process-wide registry.",
                f"    static {name} create(const ApiClient &client);"]
    for method in group["methods"]:
        args = ", ".join(["http::RequestScope &scope"] + with_defaults(arguments(method)))
        out += [f"    /// {doc(method)}", f"    {return_type(method)} {method['name']}({args}) const;"]
    out += ["", "private:", "    std::shared_ptr<http::HttpClient> m_http;", "    const SerializerRegistry *m_serializers;", "};", ""]
    if not group["factory"].endswith("::create"):
        out += [f"/// A new {name} from the client's HTTP client and the process-wide registry.",
                f"{name} {group['factory']}(const ApiClient &client);", ""]
    out += ["}  // namespace dorvo::api", ""]
    return "\n".join(out)


def source(group, header_name):
    name = group["name"]
    out = ["// Generated from routes.json by generate_endpoints.py; do not edit.", "",
           f'#include "{header_name}"', "", '#include "dorvo/api/client/api_client.h"', '#include "endpoint_invoke.h"', "",
           "namespace dorvo::api {", ""]
    out += [f"{name}::{name}(std::shared_ptr<http::HttpClient> http, const SerializerRegistry &serializers)",
            "    : m_http(std::move(http))", "    , m_serializers(&serializers)", "{", "}", ""]
    factory = group["factory"]
    signature = f"{name} {name}::create(const ApiClient &client)" if factory.endswith("::create") \
        else f"{name} {factory}(const ApiClient &client)"
    out += [signature, "{", f"    return {name}(client.httpClient(), apiJsonSerializers());", "}", ""]
    for method in group["methods"]:
        out += [method_body(name, method), ""]
    out += ["}  // namespace dorvo::api", ""]
    return "\n".join(out)


def umbrella(groups):
    out = ["#pragma once", "", "// Generated from routes.json by generate_endpoints.py; do not edit.",
           "// Every endpoint group; a feature includes only the groups it uses.", ""]
    out += [f'#include "dorvo/api/client/endpoints/{file_stem(g["name"])}.h"' for g in groups]
    return "\n".join(out) + "\n"


def write_if_changed(path, text):
    """Leaves an unchanged file alone, so its dependants are not rebuilt."""
    try:
        with open(path, encoding="utf-8") as handle:
            if handle.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(text)


def main():
    """Usage: generate_endpoints.py routes.json <include-dir> <source-dir>"""
    routes_path, include_dir, source_dir = sys.argv[1:4]
    with open(routes_path, encoding="utf-8") as handle:
        groups = json.load(handle)["groups"]
    os.makedirs(os.path.join(include_dir, "dorvo/api/client/endpoints"), exist_ok=True)
    os.makedirs(source_dir, exist_ok=True)
    for group in groups:
        stem = file_stem(group["name"])
        header_name = f"dorvo/api/client/endpoints/{stem}.h"
        write_if_changed(os.path.join(include_dir, header_name), header(group))
        write_if_changed(os.path.join(source_dir, f"{stem}_endpoints.cpp"), source(group, header_name))
    write_if_changed(os.path.join(include_dir, "dorvo/api/client/endpoints.h"), umbrella(groups))


if __name__ == "__main__":
    main()
