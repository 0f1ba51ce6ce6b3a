/*
 * Posts the feedback text as a one-field JSON message through the shared feedback client, then
 * relays the client's result to the caller's callbacks on the main queue.
 */
#include "app/ZVFeedback.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/feedback/FeedbackClient.h"

// A function-local static is built once, on first call; the language makes that initialisation
// thread-safe.
ZVFeedback& ZVFeedback::sharedInstance() {
    static ZVFeedback instance;
    return instance;
}

void ZVFeedback::feedback(const std::string& text, std::function<void()> success,
                          std::function<void(const foundation::Error&)> failure) {
    const nlohmann::json message = {{"content", text}};
    kits::FeedbackClient::shared().postMessage(
        message, [success = std::move(success),
                  failure = std::move(failure)](const std::optional<foundation::Error>& error) {
            // The callbacks and the error are copied into the queued task, so they run on the main
            // queue whatever thread completes the post.
            foundation::DispatchQueue::main().async([success, failure, error] {
                if (!error) {
                    if (success) success();
                } else if (failure) {
                    failure(*error);
                }
            });
        });
}
