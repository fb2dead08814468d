#pragma once

#include "dorvo/highlight/highlighter.h"

#include <QString>

#include <chrono>
#include <optional>

namespace dorvo::highlight::test {

/// The snippet of a highlighted language (tests/platform/highlight/snippets/<language>.txt).
QString snippet(const QString &language);

/// Runs the event loop until the request's callback has run; none when it did not in time.
std::optional<HighlightResult> highlightAndWait(Highlighter &highlighter, const QString &language,
                                                const QString &code,
                                                std::chrono::milliseconds timeout = std::chrono::seconds(120));

/// Runs the event loop for a while (results that should not come get their chance to).
void spinEventLoop(std::chrono::milliseconds duration);

}  // namespace dorvo::highlight::test
