#pragma once

#include <memory>

namespace dorvo::shell {

/// The UI binding as the start-up sees it: the view that shows App, which can hold back its first
/// frame. It counts deferrals; the frame comes once each has been allowed again.
class FrameBinding {
public:
    virtual ~FrameBinding() = default;
    /// Holds back the first frame once more.
    virtual void deferFirstFrame() = 0;
    /// Ends one deferral.
    virtual void allowFirstFrame() = 0;
};

/// Keeps `binding` as the process's held binding and asks it to defer its first frame; from
/// here on the window shows nothing of App until releaseFirstFrame(). A binding held before is
/// released first, so no deferral is left behind.
void holdFirstFrame(std::shared_ptr<FrameBinding> binding);
/// Allows the first frame on the held binding, if there is one, and forgets it: a second call
/// does nothing.
void releaseFirstFrame();
/// Whether a binding's first frame is held now.
bool isFirstFrameHeld();

}  // namespace dorvo::shell
