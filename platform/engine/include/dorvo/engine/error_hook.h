#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace dorvo::engine {

/// Receives an exception that escaped code the engine called on its dispatcher (a channel's
/// handler, App's entry point), with where it happened. Returns true when it has dealt with the
/// error; the engine then treats it as handled and prints nothing of its own.
using UncaughtErrorHandler = std::function<bool(std::exception_ptr error, const QString &where)>;

/// Installs the process's handler (an empty one removes it). UI thread only.
void setUncaughtErrorHandler(UncaughtErrorHandler handler);
/// Passes an escaped exception to the handler; false when there is none or it did not handle it.
bool reportUncaughtError(std::exception_ptr error, const QString &where);

}  // namespace dorvo::engine
