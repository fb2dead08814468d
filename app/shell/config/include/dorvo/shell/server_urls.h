#pragma once

#include <QString>

namespace dorvo::shell {

/// Whether a server address may be given the user's tokens: an https URL with a host, or an
/// http URL whose host is this machine (localhost, 127.0.0.0/8, ::1), where nothing crosses a network.
bool isAllowedServerUrl(const QString &url);

}  // namespace dorvo::shell
