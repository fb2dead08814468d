#pragma once

#include <QString>

namespace dorvo::shell {

/// The text with what must never reach a log or a crash report removed: query strings and
/// fragments of http(s) URLs, bearer tokens, token-like "name=value" pairs and JSON web tokens.
/// App locations ("/login?redirect-url=/chat") are not URLs with a scheme and stay as they are.
QString redactForLog(const QString &text);

}  // namespace dorvo::shell
