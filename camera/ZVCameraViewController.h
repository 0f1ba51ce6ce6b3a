#pragma once

#include <memory>
#include <optional>

#include "app/ZVBaseViewController.h"

class ZVRemix;

// PLACEHOLDER: the camera screen: its title, what it was opened for (a new recording, a draft, a
// reward or the new-user guide) and the guide's way on to the login only; no capture, filters,
// segments, timeline or guide panel.
class ZVCameraViewController : public ZVBaseViewController {
  public:
    // A new recording.
    ZVCameraViewController();
    // Continues the draft (none: a new recording).
    static std::shared_ptr<ZVCameraViewController> initWithRemix(std::shared_ptr<ZVRemix> remix);
    // Records for the reward.
    static std::shared_ptr<ZVCameraViewController> initWithRewardId(
        std::optional<long long> rewardId);

    const std::shared_ptr<ZVRemix>& remix() const { return remix_; }
    std::optional<long long> rewardId() const { return rewardId_; }
    // Opened by the square's sign-in gate on a first start.
    bool isNewUserGuide() const { return isNewUserGuide_; }
    void setIsNewUserGuide(bool guide) { isNewUserGuide_ = guide; }
    // In guide mode a skip button marks the guide as seen and puts the login
    // screen over the record screen, as the guide's close does.
    void viewDidLoad() override;
    void skipNewUserGuide();

  private:
    std::shared_ptr<ZVRemix> remix_;
    std::optional<long long> rewardId_;
    bool isNewUserGuide_ = false;
};
