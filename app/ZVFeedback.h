#pragma once

#include <functional>
#include <string>

#include "platform/foundation/Error.h"

// Sends a user's feedback text through the feedback client.
class ZVFeedback {
  public:
    static ZVFeedback& sharedInstance();

    // Sends {"content": text} as it is (an empty text too) and returns at
    // once; one of the callbacks (when given) runs later on the main queue,
    // the failure with the client's error unchanged.
    void feedback(const std::string& text, std::function<void()> success,
                  std::function<void(const foundation::Error&)> failure);
};
