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
        return a->channelLastUpdateTime.value_or(0) > b->channelLastUpdateTime.value_or(0);
    });
    return list;
}

ChannelPtr findChannel(const ChannelList& list, Number channelId) {
    if (!channelId) return nullptr;
    for (const auto& channel : list)
        if (channel->channelId == channelId) return channel;
    return nullptr;
}

// A present text (empty included) that differs from the old one.
bool copyWhenChanged(const std::optional<std::string>& given, std::optional<std::string>& field) {
    if (!given || given == field) return false;
    field = given;
    return true;
}

// The rule of a channel reloaded from the server: an empty old value always
// takes the new one, a filled one only a different filled one.
bool takeOver(const std::optional<std::string>& given, std::optional<std::string>& field) {
    if (foundation::isNullOrEmpty(field)) {
        field = given;
        return true;
    }
    if (foundation::isNullOrEmpty(given) || given == field) return false;
    field = given;
    return true;
}

}  // namespace

ZVPostChannelManager& ZVPostChannelManager::sharedInstance() {
    static ZVPostChannelManager* instance = new ZVPostChannelManager();
    return *instance;
}

// ---- Sign-in

void ZVPostChannelManager::loginByMessageUserId(const Text& messageUserId) {
    isLoginedForMsg_ = true;
    if (session_ && session_->database) session_->database->closeDatabase();
    session_ = std::make_shared<Session>();
    session_->database = std::make_shared<ZVPostChannelDatabase>(messageUserId);
    loadLocalData();
}

void ZVPostChannelManager::logout() {
    isLoginedForMsg_ = false;
    auto session = std::move(session_);
    if (session && session->database) session->database->closeDatabase();
}

void ZVPostChannelManager::loadLocalData() {
    if (!session_ || !session_->database) return;
    ChannelList stored;
    session_->database->queryChannelList([&](ChannelList list) { stored = std::move(list); });
    if (stored.empty()) {
        queryServerChannelList();
        return;
    }
    session_->channelArray = std::move(stored);
    notifyChannelListUpdate();
}

void ZVPostChannelManager::queryServerChannelList() {
    std::weak_ptr<Session> weak = session_;
    ZVPostChannelRequestOperator::queryServerChannelList(
        [this, weak](ChannelList list) {
            // A reply that arrives after the sign-in ended changes nothing.
            auto session = weak.lock();
            if (!session || session != session_) return;
            session->channelArray = list;
            for (const auto& channel : list) session->database->addChannel(channel);
            notifyChannelListUpdate();
        },
        nullptr);
}

void ZVPostChannelManager::notifyChannelListUpdate() {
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
    return session_ ? session_->channelArray : ChannelList{};
}

std::shared_ptr<ZVPostChannelDatabase> ZVPostChannelManager::database() const {
    return session_ ? session_->database : nullptr;
}

ZVPostChannelManager::PostList ZVPostChannelManager::publishingPostList() const {
    return session_ ? session_->publishingPostList : PostList{};
}

ChannelPtr ZVPostChannelManager::getChannelModelById(Number channelId) const {
    return session_ ? findChannel(session_->channelArray, channelId) : nullptr;
}

bool ZVPostChannelManager::isChannelExist(Number channelId) const {
    return getChannelModelById(channelId) != nullptr;
}

void ZVPostChannelManager::followChannel(const ChannelPtr& channel) {
    if (!channel || !session_ || isChannelExist(channel->channelId)) return;
    channel->channelLastUpdateTime = foundation::nowMilliseconds();
    session_->database->addChannel(channel);
    session_->channelArray.push_back(channel);
    notifyChannelListUpdate();
}

void ZVPostChannelManager::unfollowChannel(Number channelId) {
    if (session_) {
        session_->database->deleteChannel(channelId);
        auto& list = session_->channelArray;
        auto it = std::find_if(list.begin(), list.end(), [&](const ChannelPtr& c) {
            return channelId && c->channelId == channelId;
        });
        if (it != list.end()) list.erase(it);
    }
    notifyChannelListUpdate();
}

// ---- Channel updates

void ZVPostChannelManager::onReceiveChannelMessage(const nlohmann::json& message) {
    if (!message.is_object() || !isLoginedForMsg_) return;
    auto summary = ZVChannelPostSummaryModel::initWithDictionary(message);
    if (summary->channelId) updateChannelListForPost(summary, nullptr);
    foundation::UserInfo info;
    info.set("count", 1);
    foundation::NotificationCenter::defaultCenter().post("ShowChannelBadge", {}, std::move(info));
}

void ZVPostChannelManager::updateChannelListForPost(
    const std::shared_ptr<ZVChannelPostSummaryModel>& summary, const ChannelPtr& channel) {
    if (!summary) return;
    auto followed = getChannelModelById(summary->channelId);
    if (!followed) return;
    bool copied = false;
    if (channel) {
        copied = copyWhenChanged(channel->channelIconUrl, followed->channelIconUrl);
        copied = copyWhenChanged(channel->channelTitle, followed->channelTitle) || copied;
    }
    if (followed->postSummaryModel && followed->channelLastUpdateTime == summary->createTime) {
        if (copied) notifyChannelListUpdate();
        return;
    }
    followed->updateByPostSummary(summary);
    followed->hasNew = 1;
    session_->database->updateChannel(followed);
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
    session_->database->updateChannel(followed);
    notifyChannelListUpdate();
}

void ZVPostChannelManager::updateChannelModelInfo(const ChannelPtr& channel) {
    if (!channel) return;
    auto followed = getChannelModelById(channel->channelId);
    if (!followed) return;
    bool changed = takeOver(channel->channelIconUrl, followed->channelIconUrl);
    changed = takeOver(channel->channelTitle, followed->channelTitle) || changed;
    changed = takeOver(channel->ownerNickName, followed->ownerNickName) || changed;
    if (!changed) return;
    session_->database->updateChannel(followed);
    notifyChannelListUpdate();
}
