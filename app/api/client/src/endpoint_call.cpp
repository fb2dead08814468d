/*
 * Helpers shared by the endpoint methods: they serialize list parameters, fill path templates,
 * prepare request options and wrap serialization failures as HTTP errors. Bad parameter or path
 * values throw std::invalid_argument, whereas failUnknown throws an HttpError that keeps the
 * request options.
 */
#include "dorvo/api/client/endpoint_call.h"

#include "dorvo/api.h"

#include <stdexcept>

namespace dorvo::api {

std::vector<std::string> encodeCollectionQueryParameter(const SerializerRegistry &registry,
                                                        const std::vector<std::string> &value)
{
    const nlohmann::ordered_json json = registry.serialize(value);
    std::vector<std::string> out;
    if (!json.is_array())
        throw std::invalid_argument("Invalid value passed to encodeCollectionQueryParameter");
    for (const auto &element : json) {
        // One element that is not a text rejects the whole list; no partial result is returned.
        if (!element.is_string())
            throw std::invalid_argument("Invalid value passed to encodeCollectionQueryParameter");
        out.push_back(element.get<std::string>());
    }
    return out;
}

namespace detail {

http::RequestOptions endpointOptions(RouteCall call)
{
    http::RequestOptions options;
    options.method = std::move(call.method);
    options.path = std::move(call.path);
    options.query = std::move(call.query);
    options.extra["secure"] = nlohmann::json::array();
    return options;
}

QString expandPath(std::string_view pattern, std::initializer_list<std::pair<std::string_view, std::string>> values)
{
    QString path = QString::fromUtf8(pattern.data(), static_cast<qsizetype>(pattern.size()));
    // Only one or two dots alone are refused; "..." and ".a" pass. With "/items/{id}", the pair id
    // and "42" gives "/items/42", and a name the pattern lacks changes nothing.
    for (const auto &[name, value] : values) {
        // Qt decodes an encoded dot, so "." and ".." would become relative steps on the wire.
        if (!value.empty() && value.find_first_not_of('.') == std::string::npos && value.size() <= 2)
            throw std::invalid_argument("A path value cannot be \".\" or \"..\".");
        const QString placeholder = '{' + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) + '}';
        // Encoded as one segment: an id such as "../x" must not reach another resource.
        path.replace(placeholder, http::encodePathSegment(value));
    }
    return path;
}

void failUnknown(const http::RequestOptions &options, std::optional<http::Response> response,
                 const std::exception &cause, const char *message)
{
    // The cause's text is copied into a string, because the caught exception ends with its handler
    // while this error travels on.
    throw http::HttpError(http::ErrorKind::Unknown, options, std::move(response), std::string(cause.what()),
                          std::string(message));
}

}  // namespace detail
}  // namespace dorvo::api
