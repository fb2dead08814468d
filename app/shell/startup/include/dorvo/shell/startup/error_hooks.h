#pragma once

#include <dorvo/shell/crash_reporting.h>
#include <dorvo/shell/log_record.h>

#include <QString>
#include <QtGlobal>

#include <exception>
#include <optional>

namespace dorvo::shell {

/// An error that nothing else handled: logs "Uncaught error" at level fatal with the error and
/// the stack trace (a crash event while crash reporting runs).
void onUncaughtZoneError(const LogError &error, const StackTrace &stackTrace);

/// The guarded zone: an exception that escapes everything (and would end the process through
/// std::terminate) first reaches onUncaughtZoneError, with the native stack. Installed once.
void installUncaughtErrorZone();

/// The toolkit error hook: every critical or fatal message of Qt, the QML engine's errors among
/// them, is first printed the usual way and then reported to crash reporting with where it came
/// from. Returns the message handler it wraps.
QtMessageHandler installToolkitErrorHook();
/// The crash event the toolkit error hook sends for a critical or fatal message; none for a
/// message of a lower level.
std::optional<CrashEvent> toolkitErrorEvent(QtMsgType type, const QMessageLogContext &context, const QString &message);

/// The platform error hook: an exception that escapes a handler the engine's dispatcher called
/// (a channel's handler, App's entry) is reported to crash reporting and counts as handled.
void installPlatformErrorHook();
/// What the platform error hook does with one error: reports it to `reporter` and returns true
/// when crash reporting runs; otherwise returns false, so the engine prints it as before.
bool reportPlatformError(std::exception_ptr error, const QString &where, CrashReporter *reporter);

}  // namespace dorvo::shell
