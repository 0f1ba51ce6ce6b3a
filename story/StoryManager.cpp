/*
 * Keeps this device's queue of undelivered stories and the cached first page of recommended
 * stories, and turns server pages and actions into story objects and bus broadcasts. The shared
 * instance is built once. On first use it restores both lists from keyed archives and only then
 * registers for sign-ins. Each change to the queue is made under queueMutex_ and is then written
 * back to the draft archive from a fresh copy, so readers on other threads see a whole list.
 * Server list requests all go through getStoryList, which caches the first recommended page and
 * hands results to the caller on the main queue.
 */
#include "story/StoryManager.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "account/ZVSharedInstance.h"
#include "app/ZVDirectoryManager.h"
#include "app/ZVExtensionCenter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/kits/analytics/Analytics.h"
#include "story/StoryListServerModle.h"
#include "story/StoryRecordFields.h"
#include "story/StoryRequestOperator.h"

namespace {

// A dropped manager goes at once: it would otherwise still hear sign-ins.
ZVSharedInstance<StoryManager>& shared() {
    // Allocated on first call and never deleted, so the holder itself survives static destruction
    // order.
    static auto* instance = new ZVSharedInstance<StoryManager>(false);
    return *instance;
}

// Removes by Story::isEqual rather than by pointer, so a different object for the same story also
// goes. Every match is erased, not just the first.
void removeEqual(StoryManager::StoryList& list, const StoryManager::StoryPtr& story) {
    std::erase_if(list, [&](const StoryManager::StoryPtr& s) { return s->isEqual(*story); });
}

// An array of stories as a keyed archive's root object.
bool archiveStories(const StoryManager::StoryList& stories, const std::string& path) {
    // Each story encodes itself. The list is stored under kListKey in a root named NSMutableArray,
    // which is the shape unarchiveStories reads back.
    std::vector<foundation::ArchiveValue> entries;
    for (const auto& story : stories) entries.emplace_back(story->encodeWithCoder());
    foundation::ArchiveObject root("NSMutableArray");
    root.encodeList(entries, storyfields::kListKey);
    // Callers in this file ignore the result.
    return foundation::KeyedArchiver::archiveRootObject(root, path);
}

// A missing file is an empty list. A file that cannot be read is set aside
// (not overwritten by the next write) and also gives an empty list.
StoryManager::StoryList unarchiveStories(const std::string& path) {
    StoryManager::StoryList stories;
    std::error_code error;
    // The error_code overload reports a failed check instead of throwing, and a failed check
    // counts as missing.
    if (!std::filesystem::exists(path, error)) return stories;
    auto root = foundation::KeyedUnarchiver::unarchiveObjectWithFile(path);
    // A null root and a root without the list key both take the unreadable path below.
    auto entries = root ? root->decodeListForKey(storyfields::kListKey) : std::nullopt;
    if (!entries) {
        foundation::FileManager::setAsideUnreadable(path);
        return stories;
    }
    // Entries that are not objects, or whose class name is not Story, are skipped, so one stray
    // entry does not lose the rest.
    for (const auto& entry : *entries)
        if (auto object = entry.object(); object && object->className() == "Story")
            stories.push_back(Story::initWithCoder(*object));
    return stories;
}

}  // namespace

StoryManager& StoryManager::sharedStoryManager() {
    // Restoring runs before the observer is registered, so a sign-in cannot reach onLogin while
    // the queue is still empty. shared_from_this cannot work inside the constructor, so
    // registration happens in this second callback.
    return shared().get([] { return new StoryManager(); },
                        [](StoryManager& m) {
                            m.recovery();
                            zvbus::registerObserver<AccountManagerDelegate>(m.shared_from_this());
                        });
}

void StoryManager::resetSharedStoryManagerForTesting() {
    shared().reset();
}

StoryManager::StoryManager() = default;

StoryManager::~StoryManager() {
    // Unregisters by raw pointer, since weak references to this are already expired once the
    // destructor runs.
    zvbus::unregisterObserver<AccountManagerDelegate>(this);
}

StoryManager::Number StoryManager::currentUserid() {
    return AccountManager::sharedAccountManager().currentUserid();
}

StoryManager::StoryList StoryManager::unDeliveredStorys() const {
    // Returns a copy taken under the lock, so the caller can iterate without holding queueMutex_
    // while other threads edit the queue.
    std::lock_guard lock(queueMutex_);
    return unDeliveredStorys_;
}

void StoryManager::insertAtHead(const StoryPtr& story) {
    {
        // The lock is released before archiving because cacheAllUndelieveredStory takes its
        // snapshot through unDeliveredStorys(), which locks queueMutex_ again, and std::mutex is
        // not recursive.
        std::lock_guard lock(queueMutex_);
        unDeliveredStorys_.insert(unDeliveredStorys_.begin(), story);
    }
    // Written at once, so a story added just before the app ends is kept.
    cacheAllUndelieveredStory();
}

StoryManager::StoryPtr StoryManager::newStory() {
    auto story = std::make_shared<Story>();
    // The id is empty when nobody is signed in. onLogin later fills in stories whose id is empty
    // or 0.
    story->userId = currentUserid();
    insertAtHead(story);
    // The broadcast comes after the insert, so a listener that reads the queue already finds the
    // story.
    postStoryBroadcast<StoryDateListener>(
        [story](StoryDateListener& l) { l.onLocalAddNewStory(story); });
    return story;
}

void StoryManager::performWithStory(const StoryPtr& story, std::function<void(StoryPtr)> success,
                                    Failure failure) {
    if (!story) return;
    // Only a weak reference is captured, so a manager reset while the load is pending drops the
    // result silently. failure is handed on as given and still reaches the caller.
    std::weak_ptr<StoryManager> weak = weak_from_this();
    story->updateStoryWhenSuccss(
        [weak, story, success] {
            auto self = weak.lock();
            if (!self) return;
            // A new object is derived and given the current user. The loaded story itself is not
            // queued.
            auto derived = Story::initWithParentStory(*story);
            derived->userId = currentUserid();
            self->insertAtHead(derived);
            postStoryBroadcast<StoryDateListener>(
                [derived](StoryDateListener& l) { l.onLocalAddNewStory(derived); });
            if (success) success(derived);
        },
        std::move(failure));
}

void StoryManager::deleteStoryFromUndelieveredCache(const StoryPtr& story) {
    if (!story) return;
    {
        std::lock_guard lock(queueMutex_);
        // The story is removed by equality. If it is not in the queue, the archive is still
        // rewritten and the deletion is still broadcast.
        removeEqual(unDeliveredStorys_, story);
    }
    cacheAllUndelieveredStory();
    postStoryBroadcast<StoryDateListener>(
        [story](StoryDateListener& l) { l.onLocalDeleteStory(story); });
}

void StoryManager::deleteDelieveredStory(const StoryPtr& story, std::function<void()> success,
                                         Failure failure) {
    auto& account = AccountManager::sharedAccountManager();
    // A signed-out call fails at once with code -1 and sends no request.
    if (!account.isLogined()) {
        if (failure) failure(foundation::Error("登录之后才能删除", -1));
        return;
    }
    kits::Analytics::shared().event("Zor_Delete");
    if (!story) return;
    // Credentials are read now, so the request carries the uid and token valid at call time.
    const auto me = account.credentials();
    StoryRequestOperator::eventDelete(
        story->storyServerId, EventDeleteRequestParams(me.uid, story->storyServerId, me.token),
        [story, success] {
            // success runs before listeners hear onServerDeleteStory.
            if (success) success();
            postStoryBroadcast<StoryDateListener>(
                [story](StoryDateListener& l) { l.onServerDeleteStory(story); });
        },
        std::move(failure));
}

void StoryManager::reportStory(const StoryPtr& story, std::function<void()> success,
                               Failure failure) {
    if (!story) return;
    StoryRequestOperator::storyReport(StoryReportRequestParams(story->storyServerId),
                                      std::move(success), std::move(failure));
}

StoryManager::StoryList StoryManager::getStoryListWithServerModel(
    const StoryListServerModle& page) const {
    StoryList stories;
    // One story per cover, in server order. An empty page gives an empty list.
    for (const auto& cover : page.storyCoverInfoServerModles) {
        auto story = std::make_shared<Story>();
        story->updateCoverInfoUseServerModel(cover);
        stories.push_back(story);
    }
    return stories;
}

void StoryManager::getStoryList(bool recommended, Number uid, long long count, Text context,
                                bool firstPage, ListSuccess success, Failure failure) {
    std::weak_ptr<StoryManager> weak = weak_from_this();
    auto onPage = [weak, recommended, firstPage,
                   success](std::shared_ptr<StoryListServerModle> page) {
        auto self = weak.lock();
        // A dead manager or a null page drops the reply, and success is then never called.
        if (!self || !page) return;
        StoryList stories = self->getStoryListWithServerModel(*page);
        // Only a first recommended page replaces the cache. Later pages leave
        // getCachedRecommendStoryList at the first page.
        if (recommended && firstPage) {
            self->cachedRecommendStoryList_ = stories;
            self->saveRecommendStoryList();
        }
        // The page is captured along with the stories so that its context and hasMore are read on
        // the main queue.
        if (success)
            foundation::DispatchQueue::main().async(
                [success, stories, page] { success(stories, page->context, page->hasMore); });
    };
    auto onError = [failure](const foundation::Error& error) {
        // Failures are also posted to the main queue, matching success.
        if (failure) foundation::DispatchQueue::main().async([failure, error] { failure(error); });
    };
    if (recommended)
        StoryRequestOperator::getRecommendStoryList(count, std::move(context), onPage, onError);
    else
        StoryRequestOperator::getStoryListByUid(uid, count, std::move(context), onPage, onError);
}

void StoryManager::getServerStoryListByUidStart(Number uid, long long count, ListSuccess success,
                                                Failure failure) {
    // The Start variants pass no context and firstPage true. The Continue variants pass the
    // previous page's context and firstPage false.
    getStoryList(false, uid, count, std::nullopt, true, std::move(success), std::move(failure));
}

void StoryManager::getServerStoryListByUidContinue(Number uid, long long count, Text context,
                                                   ListSuccess success, Failure failure) {
    getStoryList(false, uid, count, std::move(context), false, std::move(success),
                 std::move(failure));
}

void StoryManager::getRecommendStoryListStart(long long count, ListSuccess success,
                                              Failure failure) {
    getStoryList(true, std::nullopt, count, std::nullopt, true, std::move(success),
                 std::move(failure));
}

void StoryManager::getRecommendStoryListContinue(long long count, Text context, ListSuccess success,
                                                 Failure failure) {
    getStoryList(true, std::nullopt, count, std::move(context), false, std::move(success),
                 std::move(failure));
}

std::size_t StoryManager::getLocalUndelieveredStoryCount() const {
    return getAllLocalUndelieveredStoryList(true).size();
}

StoryManager::StoryList StoryManager::getLocalUndelieveredStoryListWithCount(
    std::size_t count, const StoryPtr& afterStory) const {
    StoryList mine = getAllLocalUndelieveredStoryList(true);
    auto from = mine.begin();
    if (afterStory) {
        // The anchor is found by pointer identity, not isEqual, so it must be an object taken from
        // this queue.
        from = std::find(mine.begin(), mine.end(), afterStory);
        if (from == mine.end()) return {};
        ++from;
    }
    // The count is clamped to what remains. With 5 stories, an anchor at index 2 and count 10,
    // from points at index 3 and 2 stories come back.
    auto to = from + static_cast<std::ptrdiff_t>(
                         std::min<std::size_t>(count, static_cast<std::size_t>(mine.end() - from)));
    return StoryList(from, to);
}

StoryManager::StoryList StoryManager::getAllLocalUndelieveredStoryList(bool onlyCurrentUser) const {
    StoryList all = unDeliveredStorys();
    if (!onlyCurrentUser) return all;
    const Number me = currentUserid();
    // When someone is signed in, stories with no userId are dropped. When nobody is, me is empty
    // and only stories with no userId stay.
    std::erase_if(all, [&](const StoryPtr& s) { return s->userId != me; });
    return all;
}

void StoryManager::cacheAllUndelieveredStory() {
    // A snapshot is archived, so the file is written without holding the lock.
    archiveStories(unDeliveredStorys(),
                   ZVDirectoryManager::sharedDirectoryManager().getDraftArchivePath());
}

void StoryManager::saveRecommendStoryList() {
    archiveStories(cachedRecommendStoryList_,
                   ZVDirectoryManager::sharedDirectoryManager().getRecommendArchivePath());
}

void StoryManager::recovery() {
    auto& directories = ZVDirectoryManager::sharedDirectoryManager();
    // The queue is replaced wholesale under the lock. The recommended list is assigned without it,
    // because only the queue is guarded.
    StoryList queue = unarchiveStories(directories.getDraftArchivePath());
    {
        std::lock_guard lock(queueMutex_);
        unDeliveredStorys_ = std::move(queue);
    }
    cachedRecommendStoryList_ = unarchiveStories(directories.getRecommendArchivePath());
}

void StoryManager::finishStoryChange(const StoryPtr& story) {
    if (!story) return;
    // This only notifies listeners; the draft archive is not rewritten here.
    zvbus::broadcast<StoryDateListener>(
        [&](StoryDateListener& l) { l.onLocalStoryChanged(story); });
}

std::vector<std::string> StoryManager::getLocalUndelieveredStoryResourcesPath() const {
    std::vector<std::string> paths;
    std::set<std::string> seen;
    // Works on a snapshot of every user's queue. paths keeps the order in which each file is first
    // met.
    for (const auto& story : unDeliveredStorys())
        for (auto& path : story->localResources())
            if (seen.insert(path).second) paths.push_back(std::move(path));
    return paths;
}

void StoryManager::onLogin(const std::shared_ptr<UserInfo>& userInfo) {
    if (!userInfo) return;
    bool changed = false;
    {
        std::lock_guard lock(queueMutex_);
        for (const auto& story : unDeliveredStorys_) {
            // An empty userId and 0 both mean made while signed out. Those stories are adopted by
            // the user who signs in, and other users' stories stay theirs.
            if (story->userId.value_or(0) == 0) {
                story->userId = userInfo->uid;
                changed = true;
            }
        }
    }
    // The archive is rewritten only if some story was adopted, and outside the lock.
    if (changed) cacheAllUndelieveredStory();
}
