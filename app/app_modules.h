#pragma once

namespace dorvo::app {

/// Makes the QML modules of App's static libraries known to the QML type system.
/// Safe to call more than once.
void importQmlModules();

}  // namespace dorvo::app
