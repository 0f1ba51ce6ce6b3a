/*
 * Keeps the signed-in user's followed channels and publishing posts in a per-sign-in Session.
 * Logging in opens that user's store and loads its channels, asking the server when none are
 * stored, and logging out closes the store. Each change to the channel list is written to the
 * store and followed by a sorted snapshot broadcast on the main queue. Server replies and pushed
 * messages update followed channels only, and a pushed message for any channel also raises the
 * badge.
 */
#include "feed/ZVPostChannelManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "app/ZVExtensionCenter.h"
#include "feed/ZVChannelModel.h"
#include "feed/ZVPostChannelDatabase.h"
#include "feed/ZVPostChannelRequestOperator.h"
#include "feed/ZVPostModel.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

using ChannelPtr = ZVPostChannelManager::ChannelPtr;
using ChannelList = ZVPostChannelManager::ChannelList;
using Number = ZVPostChannelManager::Number;

namespace {

ChannelList sortedNewestFirst(ChannelList list) {
    std::stable_sort(list.begin(), list.end(), [](const ChannelPtr& a, const ChannelPtr& b) {
        // Channels without an update time count as 0 and sink to the end, and the stable sort
        // keeps equal times in list order.
        return a->channelLastUpdateTime.value_or(0) > b->channelLastUpdateTime.value_or(0);
    });
    return list;
}

ChannelPtr findChannel(const ChannelList& list, Number channelId) {
    // An absent id matches nothing, not even channels whose ids are also absent.
    if (!channelId) return nullptr;
    for (const auto& channel : list)
        if (channel->channelId == channelId) return channel;
    return nullptr;
}

// A present text (empty included) that differs from the old one.
bool copyWhenChanged(const std::optional<std::string>& given, std::optional<std::string>& field) {
    // Example: a given "" over "A" sets "" and returns true, while an absent given leaves "A"
    // unchanged.
    if (!given || given == field) return false;
    field = given;
    return true;
}

// The rule of a channel reloaded from the server: an empty old value always
// takes the new one, a filled one only a different filled one.
bool takeOver(const std::optional<std::string>& given, std::optional<std::string>& field) {
    // Returns true whenever the old value was empty, even when the given one is empty too.
    if (foundation::isNullOrEmpty(field)) {
        field = given;
        return true;
    }
    // Example: "A" given "" keeps "A", while "A" given "B" takes "B".
    if (foundation::isNullOrEmpty(given) || given == field) return false;
    field = given;
    return true;
}

}  // namespace

ZVPostChannelManager& ZVPostChannelManager::sharedInstance() {
    // Allocated once and never deleted, so the instance is never destroyed at exit.
    static ZVPostChannelManager* instance = new ZVPostChannelManager();
    return *instance;
}

// ---- Sign-in

void ZVPostChannelManager::loginByMessageUserId(const Text& messageUserId) {
    // A token refresh signs the same user in again: the open store and the
    // posts still publishing stay this sign-in's.
    if (isLoginedForMsg_ && session() && !foundation::isNullOrEmpty(messageUserId) &&
        signIn_.currentUser() == *messageUserId)
        return;
    isLoginedForMsg_ = true;
    auto session = std::make_shared<Session>();
    session->database = std::make_shared<ZVPostChannelDatabase>(messageUserId);
    // begin hands back the session it replaced, and that session's store is closed only after the
    // new one exists.
    auto ended = signIn_.begin(messageUserId.value_or(""), std::move(session));
    if (ended && ended->database) ended->database->closeDatabase();
    loadLocalData();
}

void ZVPostChannelManager::logout() {
    isLoginedForMsg_ = false;
    // end hands back the session it ended; if there was none, nobody was signed in and no one is
    // notified.
    auto session = signIn_.end();
    if (session && session->database) session->database->closeDatabase();
    // The lists on screen are the former user's: they empty now, not when
    // (or if) the next user's list arrives.
    if (session) notifyChannelListUpdate();
}

void ZVPostChannelManager::loadLocalData() {
    if (!session() || !session()->database) return;
    ChannelList stored;
    session()->database->queryChannelList([&](ChannelList list) { stored = std::move(list); });
    // An empty store asks the server instead, and the list is only announced when the reply
    // arrives.
    if (stored.empty()) {
        queryServerChannelList();
        return;
    }
    session()->channelArray = std::move(stored);
    notifyChannelListUpdate();
}

void ZVPostChannelManager::queryServerChannelList() {
    ZVPostChannelRequestOperator::queryServerChannelList(
        [this, signIn = signIn_.ticket()](ChannelList list) {
            // A reply that arrives after the sign-in ended changes nothing.
            auto session = signIn_.ifCurrent(signIn);
            if (!session) return;
            // The list was asked with none followed on the device: what is
            // followed now was followed since and stays, and what was
            // unfollowed since stays away.
            ChannelList merged;
            for (const auto& channel : list) {
                // Skips null entries and any channel unfollowed during this sign-in, and writes
                // each kept channel to the store.
                if (!channel ||
                    (channel->channelId && session->unfollowed.count(*channel->channelId)))
                    continue;
                merged.push_back(channel);
                session->database->addChannel(channel);
            }
            for (const auto& mine : session->channelArray)
                if (!findChannel(merged, mine->channelId)) merged.push_back(mine);
            session->channelArray = std::move(merged);
            notifyChannelListUpdate();
        },
        nullptr);
}

void ZVPostChannelManager::notifyChannelListUpdate() {
    // Sorted and copied on the calling thread, so the main-queue broadcast sees a fixed snapshot.
    auto list = getCurrentChannelList();
    foundation::DispatchQueue::main().async([list = std::move(list)] {
        zvbus::broadcast<ZVPostChannelManagerDelegate>(
            [&](ZVPostChannelManagerDelegate& o) { o.onChannelListUpdate(list); });
    });
}

// ---- Followed channels

ChannelList ZVPostChannelManager::getCurrentChannelList() const {
    return sortedNewestFirst(channelArray());
}

ChannelList ZVPostChannelManager::channelArray() const {
    return session() ? session()->channelArray : ChannelList{};
}

std::shared_ptr<ZVPostChannelDatabase> ZVPostChannelManager::database() const {
    return session() ? session()->database : nullptr;
}

ZVPostChannelManager::PostList ZVPostChannelManager::publishingPostList() const {
    return session() ? session()->publishingPostList : PostList{};
}

ChannelPtr ZVPostChannelManager::getChannelModelById(Number channelId) const {
    return session() ? findChannel(session()->channelArray, channelId) : nullptr;
}

bool ZVPostChannelManager::isChannelExist(Number channelId) const {
    return getChannelModelById(channelId) != nullptr;
}

void ZVPostChannelManager::followChannel(const ChannelPtr& channel) {
    // A channel that is already followed, or a call made while signed out, changes nothing.
    if (!channel || !session() || isChannelExist(channel->channelId)) return;
    // Stamped with the current time so that it sorts first.
    channel->channelLastUpdateTime = foundation::nowMilliseconds();
    // Removed from the unfollowed set so that a server list still in flight keeps it.
    if (channel->channelId) session()->unfollowed.erase(*channel->channelId);
    session()->database->addChannel(channel);
    session()->channelArray.push_back(channel);
    notifyChannelListUpdate();
}

void ZVPostChannelManager::unfollowChannel(Number channelId) {
    if (session()) {
        if (channelId) session()->unfollowed.insert(*channelId);
        // The store delete runs even when the channel is not in the list.
        session()->database->deleteChannel(channelId);
        auto& list = session()->channelArray;
        auto it = std::find_if(list.begin(), list.end(), [&](const ChannelPtr& c) {
            return channelId && c->channelId == channelId;
        });
        if (it != list.end()) list.erase(it);
    }
    // Notifies even when signed out, with an empty list.
    notifyChannelListUpdate();
}

// ---- Channel updates

void ZVPostChannelManager::onReceiveChannelMessage(const nlohmann::json& message) {
    // Ignored unless signed in for messages.
    if (!message.is_object() || !isLoginedForMsg_) return;
    auto summary = ZVChannelPostSummaryModel::initWithDictionary(message);
    if (summary->channelId) updateChannelListForPost(summary, nullptr);
    foundation::UserInfo info;
    info.set("count", 1);
    // The badge is raised for every message, whether the channel is followed or not, with a count
    // of one each time.
    foundation::NotificationCenter::defaultCenter().post("ShowChannelBadge", {}, std::move(info));
}

void ZVPostChannelManager::updateChannelListForPost(
    const std::shared_ptr<ZVChannelPostSummaryModel>& summary, const ChannelPtr& channel) {
    if (!summary) return;
    auto followed = getChannelModelById(summary->channelId);
    // Only followed channels take updates.
    if (!followed) return;
    bool copied = false;
    if (channel) {
        copied = copyWhenChanged(channel->channelIconUrl, followed->channelIconUrl);
        // The call comes first so that || never skips it, and both the icon and the title get
        // copied.
        copied = copyWhenChanged(channel->channelTitle, followed->channelTitle) || copied;
    }
    // The same post summary seen again, matched by its create time, only triggers a notification
    // when the icon or title changed.
    if (followed->postSummaryModel && followed->channelLastUpdateTime == summary->createTime) {
        if (copied) notifyChannelListUpdate();
        return;
    }
    followed->updateByPostSummary(summary);
    // Marked as new until clearChannelNew resets it.
    followed->hasNew = 1;
    session()->database->updateChannel(followed);
    notifyChannelListUpdate();
}

void ZVPostChannelManager::checkAndUpdateChannelByPostModel(const PostPtr& post,
                                                            const ChannelPtr& channel) {
    if (!post) return;
    updateChannelListForPost(ZVChannelPostSummaryModel::initWithPostModel(*post), channel);
}

void ZVPostChannelManager::clearChannelNew(Number channelId) {
    auto followed = getChannelModelById(channelId);
    if (!followed) return;
    followed->hasNew = 0;
    session()->database->updateChannel(followed);
    notifyChannelListUpdate();
}

void ZVPostChannelManager::updateChannelModelInfo(const ChannelPtr& channel) {
    if (!channel) return;
    auto followed = getChannelModelById(channel->channelId);
    if (!followed) return;
    bool changed = takeOver(channel->channelIconUrl, followed->channelIconUrl);
    // Each call comes before || so that all three fields are taken over.
    changed = takeOver(channel->channelTitle, followed->channelTitle) || changed;
    changed = takeOver(channel->ownerNickName, followed->ownerNickName) || changed;
    // If nothing changed, nothing is written or sent.
    if (!changed) return;
    session()->database->updateChannel(followed);
    notifyChannelListUpdate();
}
