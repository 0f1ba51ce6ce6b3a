#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Toast.h"

class ZVMessage;

// Short results and errors at the top of the screen: the one-second toast
// (type 1 error, type 2 success) and the 57-point result banners.
class ZVTopMessage {
  public:
    // The toast; an absent or empty text shows nothing (and the completion is not called).
    static void showTopMessage(const std::optional<std::string>& text, long type);
    static void showTopMessage(const std::optional<std::string>& text, long type,
                               std::function<void()> completionBlock);
    // The result banner after an event was published or sent; type 2 is success.
    static void showPublishSuccessMessage(const std::shared_ptr<ZVMessage>& message, long type);
    // A result banner with the text on the visible screen; type 2 is success.
    static void showTopMessageNew(const std::optional<std::string>& text, long type);

    // The toast's look for a text and type.
    static ui::ToastOptions toastOptions(const std::string& text, long type);
};
