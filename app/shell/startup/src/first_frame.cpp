#include "dorvo/shell/startup/first_frame.h"

#include <utility>

namespace dorvo::shell {

namespace {

std::shared_ptr<FrameBinding> &heldBinding()
{
    static std::shared_ptr<FrameBinding> binding;
    return binding;
}

}  // namespace

void holdFirstFrame(std::shared_ptr<FrameBinding> binding)
{
    releaseFirstFrame();
    if (!binding)
        return;
    binding->deferFirstFrame();
    heldBinding() = std::move(binding);
}

void releaseFirstFrame()
{
    // Taken out before the call: the binding may paint, and anything that runs then sees the
    // frame as released already.
    if (const std::shared_ptr<FrameBinding> binding = std::exchange(heldBinding(), nullptr))
        binding->allowFirstFrame();
}

bool isFirstFrameHeld()
{
    return heldBinding() != nullptr;
}

}  // namespace dorvo::shell
