#pragma once

// The body of every generated endpoint method. Kept out of the public headers: it needs the whole
// model and the serializer registry, which callers of an endpoint group do not.

#include "dorvo/api.h"
#include "dorvo/api/client/endpoint_call.h"

#include <type_traits>

namespace dorvo::api::detail {

template <typename Result>
using ResultOf = std::conditional_t<std::is_void_v<Result>, http::Response, ApiResponse<Result>>;

/// Sends one endpoint request in `scope` and reads its result; the endpoint method guards it with
/// the same scope. Bodies are serialized here, inside the task,
/// so that a body that cannot be written fails the awaited call without sending anything.
template <typename Result, typename Body>
QCoro::Task<ResultOf<Result>> invoke(std::shared_ptr<http::HttpClient> client, const SerializerRegistry *registry,
                                     RouteCall call, Body body, http::ScopeToken scope)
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
    http::Response response = co_await client->run(std::move(options), std::move(scope));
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

}  // namespace dorvo::api::detail
