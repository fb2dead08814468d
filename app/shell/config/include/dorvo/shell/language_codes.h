#pragma once

#include <QString>

namespace dorvo::shell {

/// The current language code for a deprecated one ("iw" → "he", "in" → "id", …), as locales
/// canonicalise it; any other code unchanged.
QString canonicalLanguageCode(const QString &code);

}  // namespace dorvo::shell
