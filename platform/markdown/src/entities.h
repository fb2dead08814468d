#pragma once

#include <QString>

namespace dorvo::markdown {

/// The character an HTML entity ("&amp;", "&#35;", "&#x23;") stands for; the entity as written
/// when it is a named one outside the common set or a number that is no character.
QString decodeEntity(const QString &entity);

}  // namespace dorvo::markdown
