/*
 * Supplies ready-made model values, a user and a full HTTP tool owned by that user, in which the
 * fixed fields stay constant so that tests vary only the id and the headers.
 */
#pragma once

#include <dorvo/api.h>

namespace dorvo::api::test_values {

inline UserDto user(const std::string& id = "user-1") {
  return UserDto::create([&](UserDtoBuilder& b) {
    b.setId(id).setEmail(id + "@example.com").setRole(UserRole::USER);
    b.setFirstName("Ada").setLastName("Lovelace").setIsActive(true);
  });
}

inline HttpToolResponseDto fullTool(const std::string& id, OrderedMap<std::string> headers = {}) {
  // The full tool is wrapped as a member of the response's one-of. Equal arguments give equal
  // values, which the set and hash tests rely on.
  return HttpToolResponseDto::of(HttpToolFullDto::create([&](HttpToolFullDtoBuilder& b) {
    b.setId(id).setName("Tool " + id).setDescription("d").setOwner(user());
    b.setMyPermission(AccessPermission::MANAGE).setUpdatedAt(DateTime::utc(2024, 5, 1, 8));
    b.accessPermissions().setCompany(AccessPermission::NONE);
    b.setUrl("https://tools.example.com/" + id).setAuthenticationType(HttpToolAuthenticationType::NO_AUTH);
    b.setHeaders(std::move(headers)).setType("FULL");
  }));
}

}  // namespace dorvo::api::test_values
