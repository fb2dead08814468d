#pragma once

#include <QString>

#include <chrono>

namespace dorvo::chat::answer {

/// A duration as hours, minutes and seconds, each at least two digits, joined by ":"
/// (3 725 000 ms gives "01:02:05", 100 hours give "100:00:00"); parts of a second are dropped.
QString formatHms(std::chrono::milliseconds duration);

}  // namespace dorvo::chat::answer
