/*
 * Cuts a duration to whole hours, minutes and seconds and pads each to two digits: 3,725,900 ms
 * counts as 1 h, 62 min and 3725 s, and so gives 01:02:05.
 */
#include "dorvo/chat/answer/copy/format_hms.h"

namespace dorvo::chat::answer {

QString formatHms(std::chrono::milliseconds duration)
{
    using namespace std::chrono;
    const auto hours = duration_cast<std::chrono::hours>(duration).count();
    const auto wholeMinutes = duration_cast<minutes>(duration).count();
    const auto wholeSeconds = duration_cast<seconds>(duration).count();
    const auto pad = [](long long value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return pad(hours) + QLatin1Char(':') + pad(wholeMinutes - 60 * hours) + QLatin1Char(':') +
           pad(wholeSeconds - 60 * wholeMinutes);
}

}  // namespace dorvo::chat::answer
