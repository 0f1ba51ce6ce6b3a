#pragma once

#include <string>
#include <vector>

#include "story/StoryListeners.h"
#include "story/StoryManager.h"
#include "tests/story/StoryTestSupport.h"

namespace storytest {

// Hears both story protocols and notes what arrived, in order.
class ListenerLog : public StoryDateListener, public EventUploadListener {
  public:
    void onLocalAddNewStory(const std::shared_ptr<Story>&) override { log.push_back("add"); }
    void onLocalDeleteStory(const std::shared_ptr<Story>&) override { log.push_back("delete"); }
    void onLocalStoryChanged(const std::shared_ptr<Story>&) override { log.push_back("changed"); }
    void onServerDeleteStory(const std::shared_ptr<Story>&) override {
        log.push_back("serverDelete");
    }
    void onServerAddNewStory(const std::shared_ptr<Story>&) override { log.push_back("serverAdd"); }
    void uploadStoryProgress(const std::shared_ptr<Story>&, float progress) override {
        progresses.push_back(progress);
        if (log.empty() || log.back() != "progress") log.push_back("progress");
    }
    void uploadStoryResult(const std::shared_ptr<Story>&, bool ok,
                           const std::optional<foundation::Error>& error) override {
        log.push_back(ok ? "result ok"
                         : "result failed " + std::to_string(error ? error->code : 0));
    }
    void uploadStoryCancel(const std::shared_ptr<Story>&) override { log.push_back("cancel"); }

    std::vector<std::string> log;  // progress reports in a row count once
    std::vector<float> progresses;
};

// A story test with a fresh story manager and a listener log on the bus.
class StoryManagerTest : public StoryTest {
  protected:
    StoryManagerTest();
    ~StoryManagerTest() override;

    StoryManager& manager() { return StoryManager::sharedStoryManager(); }
    // Forgets the manager, so the next use reads the archives again.
    void restart() { StoryManager::resetSharedStoryManagerForTesting(); }
    std::string draftArchive() const;
    bool draftArchiveExists() const;

    std::shared_ptr<ListenerLog> listener = std::make_shared<ListenerLog>();
};

}  // namespace storytest
