#pragma once

#include <dorvo/api/model/focus_rooms_tools.h>
#include <optional>
#include <vector>

namespace dorvo::focus_rooms {

/// Orders optional values with the absent ones last in both directions: both absent 0, only `a`
/// absent 1, only `b` absent -1, else `a` against `b` (`b` against `a` when descending).
template <typename T, typename Compare>
int compareNullsLast(const std::optional<T> &a, const std::optional<T> &b, bool descending, Compare compare)
{
    if (!a && !b)
        return 0;
    if (!a)
        return 1;
    if (!b)
        return -1;
    return descending ? compare(*b, *a) : compare(*a, *b);
}

/// compareNullsLast for times.
int compareNullsLast(const std::optional<api::DateTime> &a, const std::optional<api::DateTime> &b, bool descending);

/// The `count` rooms of `rooms` used last, newest first, rooms never used after them.
std::vector<api::FocusRoomDto> mostRecentlyUsed(std::vector<api::FocusRoomDto> rooms, int count);

}  // namespace dorvo::focus_rooms
