/*
 * Picks the most recently used focus rooms by a stable sort on their optional last use, so ties
 * keep their incoming order.
 */
#include "dorvo/focus_rooms/recent_focus_rooms.h"

#include <algorithm>

namespace dorvo::focus_rooms {

int compareNullsLast(const std::optional<api::DateTime> &a, const std::optional<api::DateTime> &b, bool descending)
{
    // The fourth argument selects the header's template, so this does not call itself.
    return compareNullsLast(a, b, descending,
                            [](const api::DateTime &x, const api::DateTime &y) { return x.compareTo(y); });
}

std::vector<api::FocusRoomDto> mostRecentlyUsed(std::vector<api::FocusRoomDto> rooms, int count)
{
    std::stable_sort(rooms.begin(), rooms.end(), [](const api::FocusRoomDto &a, const api::FocusRoomDto &b) {
        return compareNullsLast(a.lastUsedAt(), b.lastUsedAt(), true) < 0;
    });
    // A negative count keeps nothing, and a count of 5 with 3 rooms keeps 3.
    const auto keep = std::min(rooms.size(), static_cast<std::size_t>(std::max(0, count)));
    rooms.erase(rooms.begin() + static_cast<std::ptrdiff_t>(keep), rooms.end());
    return rooms;
}

}  // namespace dorvo::focus_rooms
