#pragma once

#include <stdexcept>
#include <string>

namespace dorvo::oidc {

/// A failure of the identity protocol: the identity server refused a request or answered with
/// something unusable, or a browser answer or token failed its checks. Its text never carries a
/// token, code or verifier.
class OidcError : public std::runtime_error {
public:
    explicit OidcError(const std::string &message, std::string oauthError = {})
        : std::runtime_error(message)
        , m_oauthError(std::move(oauthError))
    {
    }

    /// The OAuth error code the identity server gave ("invalid_grant", "access_denied"), or empty.
    const std::string &oauthError() const { return m_oauthError; }

private:
    std::string m_oauthError;
};

}  // namespace dorvo::oidc
