#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ZVRemix;
class ZVRemixDatabase;
class ZVRemixItem;

// The remix draft store of the signed-in user. Each call first checks whether
// the user has changed since the last one and, if so, opens that user's store
// instead; nothing happens at the moment of the change itself. Work on a
// given remix goes to the store it belongs to (its owner's), whoever is
// signed in then. Synchronous: callbacks run on the caller's thread before
// the call returns. Safe to call from any thread.
class ZVRemixManager {
  public:
    using RemixPtr = std::shared_ptr<ZVRemix>;

    static ZVRemixManager& sharedInstance();
    // The next sharedInstance() makes a fresh manager.
    static void resetSharedInstanceForTesting();

    void replaceRemixDraft(const RemixPtr& remix);
    void deleteRemixDraft(const RemixPtr& remix);
    void replaceRemixDraftItem(const std::shared_ptr<ZVRemixItem>& item, const RemixPtr& remix);
    void deleteRemixDraftItem(const std::shared_ptr<ZVRemixItem>& item);
    // Newest first, at most count; draft rows only, no items.
    void queryRemixDraftwithCount(long long count,
                                  const std::function<void(std::vector<RemixPtr>)>& finish);
    // The newest draft, or none. The start-up prompt offers it only when its
    // status is not 1.
    void queryLatestRemixDraft(const std::function<void(RemixPtr)>& finish);
    // Appends the remix's stored items that it does not hold yet.
    void queryRemixDraftItemforRemix(const RemixPtr& remix, const std::function<void()>& finish);
    void queryRemixDraftTotalCount(const std::function<void(long long)>& finish);
    void queryRemixDraftById(long long draftId, const std::function<void(RemixPtr)>& finish);

    // The current user's store (opened anew when the user has changed).
    std::shared_ptr<ZVRemixDatabase> remixDao();
    void setRemixDao(std::shared_ptr<ZVRemixDatabase> dao);
    // The store the remix belongs to: the current user's for a remix that has
    // never been stored.
    std::shared_ptr<ZVRemixDatabase> remixDaoForRemix(const ZVRemix& remix);

    ZVRemixManager();
    ~ZVRemixManager();
    ZVRemixManager(const ZVRemixManager&) = delete;
    ZVRemixManager& operator=(const ZVRemixManager&) = delete;

  private:
    std::mutex mutex_;
    std::shared_ptr<ZVRemixDatabase> remixDao_;
};
