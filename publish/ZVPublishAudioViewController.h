#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/ZVBaseViewController.h"

class ZVPublishAudioViewController;

class ZVPublishAudioDelegate {
  public:
    virtual ~ZVPublishAudioDelegate() = default;
    // The recorded file and its duration in milliseconds; answers 0.
    virtual unsigned long onPublishAudio(ZVPublishAudioViewController& screen,
                                         const std::string& recordFilePath,
                                         std::int64_t recordDuration) = 0;
};

// PLACEHOLDER: the voice composing screen: its title and delegate only; no recorder, player or
// timer.
class ZVPublishAudioViewController : public ZVBaseViewController {
  public:
    ZVPublishAudioViewController() { setTitle("录语音"); }
    std::shared_ptr<ZVPublishAudioDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVPublishAudioDelegate> d) { delegate_ = std::move(d); }

  private:
    std::weak_ptr<ZVPublishAudioDelegate> delegate_;
};
