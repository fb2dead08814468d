#!/usr/bin/env python3
"""Writes the endpoint groups of the API client from routes.json (standard library only).

Usage: generate_endpoints.py routes.json <out-header> <out-source>
"""
import json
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
    return "QCoro::Task<http::Response>" if result is None else f"QCoro::Task<ApiResponse<{result}>>"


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
    lines = [f"{return_type(method)} {group}::{method['name']}({', '.join(arguments(method))}) const", "{",
             f'    detail::RouteCall call{{"{method["http"]}", {path}, {{}}}};']
    lines += query_lines(method)
    lines.append(f"    return detail::invoke<{result}>(m_http, m_serializers, std::move(call), {body_arg});")
    lines.append("}")
    return "\n".join(lines)


def header(groups):
    out = ["#pragma once", "", "// Generated from routes.json by generate_endpoints.py; do not edit.", "",
           '#include "dorvo/api/client/api_client.h"', '#include "dorvo/api/client/endpoint_call.h"', "",
           "namespace dorvo::api {", ""]
    for group in groups:
        name = group["name"]
        out += [f"/// The endpoint group {name}: holds the client's HTTP client and the serializer registry, nothing else.",
                f"class {name} {{", "public:",
                "    /// A group sending through `http` and reading with `serializers`.",
                f"    {name}(std::shared_ptr<http::HttpClient> http, const SerializerRegistry &serializers);"]
        if group["factory"].endswith("::create"):
            out += ["    /// A new group from the client's HTTP client and the process-wide registry.",
                    f"    static {name} create(const ApiClient &client);"]
        for method in group["methods"]:
            out += [f"    /// {doc(method)}", f"    {return_type(method)} {method['name']}({', '.join(with_defaults(arguments(method)))}) const;"]
        out += ["", "private:", "    std::shared_ptr<http::HttpClient> m_http;", "    const SerializerRegistry *m_serializers;", "};", ""]
        if not group["factory"].endswith("::create"):
            out += [f"/// A new {name} from the client's HTTP client and the process-wide registry.",
                    f"{name} {group['factory']}(const ApiClient &client);", ""]
    out += ["}  // namespace dorvo::api", ""]
    return "\n".join(out)


def source(groups, header_name):
    out = ["// Generated from routes.json by generate_endpoints.py; do not edit.", "",
           f'#include "{header_name}"', "", "namespace dorvo::api {", ""]
    for group in groups:
        name = group["name"]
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


def main():
    routes_path, header_path, source_path = sys.argv[1:4]
    with open(routes_path, encoding="utf-8") as handle:
        groups = json.load(handle)["groups"]
    with open(header_path, "w", encoding="utf-8") as handle:
        handle.write(header(groups))
    with open(source_path, "w", encoding="utf-8") as handle:
        handle.write(source(groups, "dorvo/api/client/endpoints.h"))


if __name__ == "__main__":
    main()
