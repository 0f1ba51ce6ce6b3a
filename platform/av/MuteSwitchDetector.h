#pragma once

#include <memory>

namespace av {

class MuteSwitchDetectorDelegate {
  public:
    virtual ~MuteSwitchDetectorDelegate() = default;
    // true: the ring/silent switch is on silent.
    virtual void isMuted(bool muted) = 0;
};

// Tells whether the ring/silent switch is on silent. There is no switch here:
// it answers the setting "ringer_silent" (off when unset). Main thread.
class MuteSwitchDetector {
  public:
    static MuteSwitchDetector& sharedInstance();

    std::shared_ptr<MuteSwitchDetectorDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MuteSwitchDetectorDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    // One answer per request, to the delegate of that later main-queue turn
    // (none when it was cleared meanwhile).
    void detectMuteSwitch();

  private:
    MuteSwitchDetector() = default;
    std::weak_ptr<MuteSwitchDetectorDelegate> delegate_;
};

}  // namespace av
