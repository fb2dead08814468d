#pragma once

#include <string_view>

#include "dorvo/api/model/enums.h"

namespace dorvo::api {

/// The ChatStreamEventType constant named exactly `text`; otherwise throws std::invalid_argument
/// whose what() is the text. The chat stream decoder reads each event's "type" with it.
ChatStreamEventType chatStreamEventTypeFromWire(std::string_view text);

/// The ResourceType constant named exactly `text` ("FILE" or "FOLDER"); otherwise throws
/// std::invalid_argument whose what() is the text. Also reads drag-and-drop payloads.
ResourceType resourceTypeFromWire(std::string_view text);

/// Rank of an access permission in declaration order: NONE 0 up to OWNER 4.
constexpr int rank(AccessPermission permission) { return static_cast<int>(permission); }
/// Whether `permission` ranks at least as high as `other`.
constexpr bool isAtLeast(AccessPermission permission, AccessPermission other) {
  return rank(permission) >= rank(other);
}
/// Whether `permission` ranks lower than `other`.
constexpr bool isBelow(AccessPermission permission, AccessPermission other) {
  return rank(permission) < rank(other);
}
/// The access permission of the same name as a granted level.
AccessPermission toAccessPermission(GrantedAccessPermission granted);
/// The level to grant for an access permission: VIEW for NONE and VIEW, EDIT for EDIT, MANAGE for
/// MANAGE and OWNER.
GrantedAccessPermission toGrantedAccessPermission(AccessPermission permission);

}  // namespace dorvo::api
