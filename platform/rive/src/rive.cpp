#include "dorvo/rive/rive.h"

#include <atomic>

namespace dorvo::rive {

namespace {

std::atomic<bool> initialized = false;

}  // namespace

QCoro::Task<void> initialize()
{
    // Nothing to load: the first call marks the runtime ready, every later one finds it so.
    initialized.store(true);
    co_return;
}

bool isInitialized()
{
    return initialized.load();
}

}  // namespace dorvo::rive
