#pragma once

#include "dorvo/api.h"
#include "dorvo/http/http_client.h"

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

template <typename Result>
using ResultOf = std::conditional_t<std::is_void_v<Result>, http::Response, ApiResponse<Result>>;

/// Sends one endpoint request and reads its result. Bodies are serialized here, inside the task,
/// so that a body that cannot be written fails the awaited call without sending anything.
template <typename Result, typename Body>
QCoro::Task<ResultOf<Result>> invoke(std::shared_ptr<http::HttpClient> client, const SerializerRegistry *registry,
                                     RouteCall call, Body body)
{
    http::RequestOptions options = endpointOptions(std::move(call));
    if constexpr (std::is_same_v<Body, std::string>) {
        options.contentType = "application/json";
        options.body = std::move(body);
    } else if constexpr (!std::is_same_v<Body, NoBody>) {
        options.contentType = "application/json";
        try {
            options.body = registry->serialize(body);
        } catch (const std::exception &error) {
            failUnknown(client->compose(options), std::nullopt, error, "The request body could not be written.");
        }
    }
    http::Response response = co_await client->send(std::move(options));
    if constexpr (std::is_void_v<Result>) {
        co_return response;
    } else {
        ApiResponse<Result> record;
        if (!response.data.is_null()) {
            try {
                record.data.emplace(registry->template deserialize<Result>(response.data));
            } catch (const std::exception &error) {
                failUnknown(response.options, response, error, "The response could not be read.");
            }
        }
        record.requestOptions = std::move(response.options);
        record.statusCode = response.statusCode;
        record.statusMessage = std::move(response.statusMessage);
        record.headers = std::move(response.headers);
        record.isRedirect = response.isRedirect;
        record.redirects = std::move(response.redirects);
        record.extra = std::move(response.extra);
        co_return record;
    }
}

}  // namespace detail
}  // namespace dorvo::api
