/*
 * Parses enum constants from wire text and converts between access permissions and the smaller set
 * that can be granted. Converting to the granted set loses detail: after a round trip OWNER comes
 * back as MANAGE and NONE as VIEW.
 */
#include "dorvo/api/wire_enums.h"

namespace dorvo::api {

ChatStreamEventType chatStreamEventTypeFromWire(std::string_view text) {
  return valueOf<ChatStreamEventType>(text);
}

ResourceType resourceTypeFromWire(std::string_view text) { return valueOf<ResourceType>(text); }

AccessPermission toAccessPermission(GrantedAccessPermission granted) {
  switch (granted) {
    case GrantedAccessPermission::EDIT:
      return AccessPermission::EDIT;
    case GrantedAccessPermission::MANAGE:
      return AccessPermission::MANAGE;
    case GrantedAccessPermission::VIEW:
      // VIEW shares the final return, which also catches values outside the enum.
      break;
  }
  return AccessPermission::VIEW;
}

GrantedAccessPermission toGrantedAccessPermission(AccessPermission permission) {
  switch (permission) {
    case AccessPermission::EDIT:
      return GrantedAccessPermission::EDIT;
    case AccessPermission::MANAGE:
    case AccessPermission::OWNER:
      return GrantedAccessPermission::MANAGE;
    case AccessPermission::NONE:
    case AccessPermission::VIEW:
      break;
  }
  return GrantedAccessPermission::VIEW;
}

}  // namespace dorvo::api
