#pragma once

#include <QCoroTask>

namespace dorvo::rive {

/// Initialises the animation runtime, once per process: later calls complete as the first one
/// did without doing anything. Here it always succeeds, since the views draw their animations
/// themselves.
QCoro::Task<void> initialize();

/// Whether initialize() has completed in this process.
bool isInitialized();

}  // namespace dorvo::rive
