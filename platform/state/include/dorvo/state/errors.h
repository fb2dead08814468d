#pragma once

#include <stdexcept>
#include <string>

namespace dorvo::state {

/// Base of the errors the state container raises itself (a builder's own errors pass through).
class StateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A provider watched itself, directly or through others, while it was being built.
class CircularDependencyError : public StateError {
public:
    using StateError::StateError;
};

/// An asynchronous value was required while it was still loading without earlier data.
class NotReadyError : public StateError {
public:
    using StateError::StateError;
};

/// A provider, its ref or its notifier was used after it had been disposed.
class DisposedError : public StateError {
public:
    using StateError::StateError;
};

}  // namespace dorvo::state
