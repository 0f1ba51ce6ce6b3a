#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "account/AccountManager.h"
#include "story/Story.h"
#include "story/StoryListeners.h"

class StoryListServerModle;
class ZorResouceUploadsCanceler;

// The stories of this device: the queue of stories not delivered yet (every
// user's, newest first, each owned by its userId; 0 = made while signed out),
// archived in DraftStories.data; the first page of recommended stories,
// archived in RecommendStories.data; queries for the signed-in user; the
// published-story operations; and delivery (upload of a story's files, then
// its creation or modification on the server). Used on the main thread;
// the queue may also be read from other threads. Listeners on the bus hear
// every change.
class StoryManager : public AccountManagerDelegate,
                     public std::enable_shared_from_this<StoryManager> {
  public:
    using Number = std::optional<long long>;
    using Text = std::optional<std::string>;
    using StoryPtr = std::shared_ptr<Story>;
    using StoryList = std::vector<StoryPtr>;
    using Failure = ZVFailure;
    using ListSuccess = std::function<void(StoryList stories, Text context, bool hasMore)>;

    // Made on the first call: restores both archives and listens for sign-ins.
    static StoryManager& sharedStoryManager();
    // Tests: forgets the instance, so the next call reads the archives again.
    static void resetSharedStoryManagerForTesting();
    ~StoryManager() override;

    // A new story of the current user at the head of the queue, archived at once.
    StoryPtr newStory();
    // A story known only by its server id; not kept.
    StoryPtr getStoryForStoryId(Number storyId) { return Story::initWithStoryId(storyId); }
    // Loads the published story, then queues (and archives) a new story derived from it.
    void performWithStory(const StoryPtr& story, std::function<void(StoryPtr)> success,
                          Failure failure);
    void deleteStoryFromUndelieveredCache(const StoryPtr& story);
    void deleteDelieveredStory(const StoryPtr& story, std::function<void()> success,
                               Failure failure);
    void reportStory(const StoryPtr& story, std::function<void()> success, Failure failure);

    void getServerStoryListByUidStart(Number uid, long long count, ListSuccess success,
                                      Failure failure);
    void getServerStoryListByUidContinue(Number uid, long long count, Text context,
                                         ListSuccess success, Failure failure);
    StoryList getStoryListWithServerModel(const StoryListServerModle& page) const;
    void stopGetServerStoryList() {}
    void getRecommendStoryListStart(long long count, ListSuccess success, Failure failure);
    void getRecommendStoryListContinue(long long count, Text context, ListSuccess success,
                                       Failure failure);
    const StoryList& getCachedRecommendStoryList() const { return cachedRecommendStoryList_; }

    std::size_t getLocalUndelieveredStoryCount() const;
    // Up to count of the current user's stories after the given one (by
    // identity), or from the first; empty when the given one is not there.
    StoryList getLocalUndelieveredStoryListWithCount(std::size_t count,
                                                     const StoryPtr& afterStory) const;
    StoryList getAllLocalUndelieveredStoryList(bool onlyCurrentUser) const;
    void cacheAllUndelieveredStory();
    void saveRecommendStoryList();
    void recovery();
    void finishStoryChange(const StoryPtr& story);
    // The local files of every queued story of every user, each once. Any thread.
    std::vector<std::string> getLocalUndelieveredStoryResourcesPath() const;

    void onLogin(const std::shared_ptr<UserInfo>& userInfo) override;

    // Delivery. False, with nothing done, while the story is uploading or
    // its create or modify request is unanswered. success receives the
    // published event's message id.
    bool delieverStory(const StoryPtr& story, std::function<void(Text messageId)> success,
                       Failure failure);
    bool delieverStory(const StoryPtr& story) { return delieverStory(story, nullptr, nullptr); }
    void stopDelieverStory(const StoryPtr& story);
    void stopDelieverAllStory();

    // The queue in order, and the stories being delivered.
    StoryList unDeliveredStorys() const;
    const StoryList& uploadingStoryList() const { return uploadingStoryList_; }

  private:
    struct Delivery;
    StoryManager();
    static Number currentUserid();
    void insertAtHead(const StoryPtr& story);
    void removeFromUploading(const StoryPtr& story);
    std::shared_ptr<ZorResouceUploadsCanceler> takeCanceler(const StoryPtr& story);
    void getStoryList(bool recommended, Number uid, long long count, Text context, bool firstPage,
                      ListSuccess success, Failure failure);
    // Delivery steps.
    void progressStep(const std::shared_ptr<Delivery>& delivery, const std::string& key,
                      float fraction);
    void completionStep(const std::shared_ptr<Delivery>& delivery, const std::string& key,
                        std::optional<foundation::Error> error);
    void uploadsFinished(const std::shared_ptr<Delivery>& delivery);
    void publish(const std::shared_ptr<Delivery>& delivery);
    void forgetDelivery(const std::shared_ptr<Delivery>& delivery);

    mutable std::mutex queueMutex_;  // the queue is also read by the cache cleaner
    StoryList unDeliveredStorys_;
    StoryList uploadingStoryList_;
    // Keyed by story uuid, as stories compare.
    std::map<std::string, std::shared_ptr<ZorResouceUploadsCanceler>> deliverStoryToCanceler_;
    StoryList cachedRecommendStoryList_;
    // The uploads still running per story uuid, so a stop reaches them.
    std::map<std::string, std::shared_ptr<Delivery>> runningDeliveries_;
    // Stories whose create or modify request is unanswered.
    std::set<std::string> publishingStories_;
};
