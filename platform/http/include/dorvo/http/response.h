#pragma once

#include "dorvo/http/request_options.h"

#include <nlohmann/json.hpp>

#include <QByteArray>

#include <optional>
#include <vector>

namespace dorvo::http {

/// A response as the client hands it to callers and interceptors.
struct Response {
    RequestOptions options;          ///< the options of the request that got this answer
    std::optional<int> statusCode;
    QByteArray statusMessage;
    Headers headers;
    /// JSON bodies decoded (null when empty); other bodies as text, marked by dataIsText.
    nlohmann::ordered_json data;
    bool dataIsText = false;
    bool isRedirect = false;
    std::vector<QString> redirects;  ///< always empty: the client follows no redirects
    std::map<std::string, nlohmann::json> extra;
};

/// Whether a content type names JSON ("application/json", "text/json" or a "+json" subtype).
bool isJsonContentType(const QByteArray &contentType);

}  // namespace dorvo::http
