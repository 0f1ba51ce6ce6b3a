#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/ZVExtensionCenter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"

class Story;

// Changes of the story queue and of published stories, on the observer bus.
// Every method is optional; they arrive on the main queue unless noted.
class StoryDateListener : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "StoryDateListener";

    virtual void onLocalAddNewStory(const std::shared_ptr<Story>& story) {}
    virtual void onLocalDeleteStory(const std::shared_ptr<Story>& story) {}
    // At once, on the thread that announced the change.
    virtual void onLocalStoryChanged(const std::shared_ptr<Story>& story) {}
    virtual void onServerDeleteStory(const std::shared_ptr<Story>& story) {}
    virtual void onServerAddNewStory(const std::shared_ptr<Story>& story) {}
};

// The course of a story's delivery.
class EventUploadListener : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "EventUploadListener";

    virtual void startUploadStory(const std::shared_ptr<Story>& story) {}
    // The mean fraction done over the story's files, 0 to 1.
    virtual void uploadStoryProgress(const std::shared_ptr<Story>& story, float progress) {}
    virtual void uploadStoryResult(const std::shared_ptr<Story>& story, bool isSucceed,
                                   const std::optional<foundation::Error>& error) {}
    // At once when a delivery is stopped; repeated while its uploads still report.
    virtual void uploadStoryCancel(const std::shared_ptr<Story>& story) {}
};

// Queues a broadcast to the observers of P on the main queue.
template <class P>
void postStoryBroadcast(std::function<void(P&)> call) {
    foundation::DispatchQueue::main().async(
        [call = std::move(call)] { zvbus::broadcast<P>(call); });
}
