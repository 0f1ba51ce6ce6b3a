#include "camera/ZVRemixManager.h"

#include "account/ZVSharedInstance.h"
#include "camera/ZVRemix.h"
#include "camera/ZVRemixDatabase.h"

namespace {
// Kept until the process ends: closing stores during static destruction
// would outlive the database queue's per-thread state.
ZVSharedInstance<ZVRemixManager>& shared() {
    static auto* instance = new ZVSharedInstance<ZVRemixManager>();
    return *instance;
}
}  // namespace

ZVRemixManager& ZVRemixManager::sharedInstance() {
    return shared().get([] { return new ZVRemixManager(); }, [](ZVRemixManager&) {});
}

void ZVRemixManager::resetSharedInstanceForTesting() {
    shared().reset();
}

ZVRemixManager::ZVRemixManager() : remixDao_(std::make_shared<ZVRemixDatabase>()) {}

// A store another thread still uses closes when that thread lets it go.
ZVRemixManager::~ZVRemixManager() = default;

std::shared_ptr<ZVRemixDatabase> ZVRemixManager::remixDao() {
    std::lock_guard lock(mutex_);
    // The previous user's store is only let go, never closed here: another
    // thread may be inside it; it closes with its last holder.
    if (!remixDao_ || remixDao_->isUserChanged()) remixDao_ = std::make_shared<ZVRemixDatabase>();
    return remixDao_;
}

void ZVRemixManager::setRemixDao(std::shared_ptr<ZVRemixDatabase> dao) {
    std::lock_guard lock(mutex_);
    remixDao_ = std::move(dao);
}

std::shared_ptr<ZVRemixDatabase> ZVRemixManager::remixDaoForRemix(const ZVRemix& remix) {
    std::shared_ptr<ZVRemixDatabase> current = remixDao();
    const auto& owner = remix.ownerDatabasePath();
    if (!owner || *owner == current->databasePath()) return current;
    // A draft of a user who is not signed in now (a publish that ended after
    // a sign-out): a connection of its own, for this call only.
    return std::make_shared<ZVRemixDatabase>(*owner);
}

void ZVRemixManager::replaceRemixDraft(const RemixPtr& remix) {
    if (remix) remixDaoForRemix(*remix)->replaceRemixDraft(remix);
}

void ZVRemixManager::deleteRemixDraft(const RemixPtr& remix) {
    if (remix) remixDaoForRemix(*remix)->deleteRemixDraft(remix);
}

void ZVRemixManager::replaceRemixDraftItem(const std::shared_ptr<ZVRemixItem>& item,
                                           const RemixPtr& remix) {
    if (remix) {
        remixDaoForRemix(*remix)->replaceRemixDraftItem(item, remix);
    } else {
        remixDao()->replaceRemixDraftItem(item, remix);
    }
}

void ZVRemixManager::deleteRemixDraftItem(const std::shared_ptr<ZVRemixItem>& item) {
    remixDao()->deleteRemixDraftItem(item);
}

void ZVRemixManager::queryRemixDraftwithCount(
    long long count, const std::function<void(std::vector<RemixPtr>)>& finish) {
    remixDao()->queryRemixDraftwithCount(count, finish);
}

void ZVRemixManager::queryLatestRemixDraft(const std::function<void(RemixPtr)>& finish) {
    queryRemixDraftwithCount(1, [&finish](std::vector<RemixPtr> remixes) {
        if (finish) finish(remixes.empty() ? nullptr : remixes.back());
    });
}

void ZVRemixManager::queryRemixDraftItemforRemix(const RemixPtr& remix,
                                                 const std::function<void()>& finish) {
    if (remix) remixDaoForRemix(*remix)->queryRemixDraftItemforRemix(remix, finish);
}

void ZVRemixManager::queryRemixDraftTotalCount(const std::function<void(long long)>& finish) {
    remixDao()->queryRemixDraftTotalCount(finish);
}

void ZVRemixManager::queryRemixDraftById(long long draftId,
                                         const std::function<void(RemixPtr)>& finish) {
    remixDao()->queryRemixById(draftId, finish);
}
