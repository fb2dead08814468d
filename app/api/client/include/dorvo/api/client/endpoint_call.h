#pragma once

#include "dorvo/http/http_client.h"
#include "dorvo/http/request_scope.h"

#include <QCoroTask>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace dorvo::api {

class SerializerRegistry;

/// What an endpoint method with a result completes with: the result read with the serializer
/// registry (absent when the response carried no data) and the HTTP response's fields.
template <typename T>
struct ApiResponse {
    std::optional<T> data;
    http::RequestOptions requestOptions;
    std::optional<int> statusCode;
    QByteArray statusMessage;
    http::Headers headers;
    bool isRedirect = false;
    std::vector<QString> redirects;
    std::map<std::string, nlohmann::json> extra;
};

/// Serializes a list of texts for a repeated-key query parameter; throws std::invalid_argument
/// ("Invalid value passed to encodeCollectionQueryParameter") when it is not a list of texts.
std::vector<std::string> encodeCollectionQueryParameter(const SerializerRegistry &registry,
                                                        const std::vector<std::string> &value);

namespace detail {

/// The parts of one endpoint request that differ between methods.
struct RouteCall {
    QByteArray method;
    QString path;
    http::Query query;
};

/// Marks a method without a body.
struct NoBody {};

/// Options of an endpoint request: no headers of its own, extra "secure" with an empty list.
http::RequestOptions endpointOptions(RouteCall call);

/// Fills a path template, each value percent-encoded as exactly one path segment; throws
/// std::invalid_argument for "." and "..", which no URL can carry as one segment.
QString expandPath(std::string_view pattern, std::initializer_list<std::pair<std::string_view, std::string>> values);

/// The "unknown" failure of a body that cannot be written or data that cannot be read.
[[noreturn]] void failUnknown(const http::RequestOptions &options, std::optional<http::Response> response,
                              const std::exception &cause, const char *message);

}  // namespace detail
}  // namespace dorvo::api
