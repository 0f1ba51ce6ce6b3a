/*
 * Runs paid-goods work through a single shared manager created on first use. Publishing first
 * uploads each image that has not been uploaded, broadcasting throttled progress to
 * ZVGoodsManagerDelegate observers. It then sends one publish request under the account that was
 * signed in when the publish began. A photo set uploads each distinct local path once and counts
 * completions on the main queue before it publishes. Other requests go to ZVGoodsRequestOperator
 * and turn the returned records into ZVGoodsPhoto or ZVGoodsPhotoAlbum objects; failures from the
 * operator and the uploads, and the publish, buy and list results, are posted to the main queue.
 */
#include "paid/ZVGoodsManager.h"

#include "account/AccountManager.h"
#include "account/AccountModel.h"
#include "account/UserInfo.h"
#include "account/ZVSharedInstance.h"
#include "app/ZVExtensionCenter.h"
#include "media/ZorResourceUploader.h"
#include "net/ZVReplyEnvelope.h"
#include "paid/GoodsRequestParams.h"
#include "paid/ZVGoodsBase.h"
#include "paid/ZVGoodsDatabase.h"
#include "paid/ZVGoodsModel.h"
#include "paid/ZVGoodsPublishProgress.h"
#include "paid/ZVGoodsRequestOperator.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"

namespace {

constexpr ZorResourceType kImageResource = 1;

// The holder is allocated once and never freed, so it is not subject to static destruction order;
// the manager itself is made on the first sharedInstance call.
ZVSharedInstance<ZVGoodsManager>& shared() {
    static auto* instance = new ZVSharedInstance<ZVGoodsManager>();
    return *instance;
}

void onMain(std::function<void()> work) {
    foundation::DispatchQueue::main().async(std::move(work));
}

std::uint64_t nowMilliseconds() {
    return static_cast<std::uint64_t>(foundation::nowSeconds() * 1000.0);
}

void broadcastProgress(float progress, const ZVGoodsManager::GoodsPtr& goods) {
    zvbus::broadcast<ZVGoodsManagerDelegate>(
        [&](ZVGoodsManagerDelegate& d) { d.onProgress(progress, goods); });
}

// The callback and the error are copied into the posted block, so the caller's failure runs on the
// main queue whatever thread reported the error; a null callback is skipped.
void fail(const ZVFailure& failure, const foundation::Error& error) {
    onMain([failure, error] {
        if (failure) failure(error);
    });
}

// One photo-set publish: the photos to upload by local path (photos sharing a
// path all take its URL) and the completion counts. The counts change only on
// the main queue, so the set is published exactly once.
struct AlbumPublish {
    std::map<std::string, std::vector<std::shared_ptr<ZVPhotoItem>>> photos;
    ZVAlbumPublishProgress progress;
    std::size_t total = 0, finished = 0, failed = 0;
    std::optional<foundation::Error> lastError;
};

}  // namespace

ZVGoodsManager& ZVGoodsManager::sharedInstance() {
    return shared().get([] { return new ZVGoodsManager(); }, [](ZVGoodsManager&) {});
}

void ZVGoodsManager::resetSharedInstanceForTesting() {
    shared().reset();
}

void ZVGoodsManager::initForLogin(std::int64_t userId) {
    // Closing any previous database first means a second login without a logout never leaves two
    // users' databases open.
    uninitForLogout();
    database_ = std::make_shared<ZVGoodsDatabase>(userId);
}

void ZVGoodsManager::uninitForLogout() {
    // After the reset, database() returns null until the next login.
    if (database_) database_->close();
    database_.reset();
}

ZVGoodsManager::GoodsPtr ZVGoodsManager::newGoodsWithType(long long type) {
    GoodsPtr goods;
    // Any other type gives null; the seller is the uid from the current credentials.
    if (type == kZVGoodsTypePhoto) goods = std::make_shared<ZVGoodsPhoto>();
    if (type == kZVGoodsTypePhotoAlbum) goods = std::make_shared<ZVGoodsPhotoAlbum>();
    if (goods) goods->sellerUid = AccountManager::sharedAccountManager().credentials().uid;
    return goods;
}

void ZVGoodsManager::publishGoods(const GoodsPtr& goods, GoodsDone success, ZVFailure failure) {
    // dynamic_pointer_cast chooses the path; a null goods, or one of neither subclass, matches no
    // branch and no callback runs.
    if (auto photo = std::dynamic_pointer_cast<ZVGoodsPhoto>(goods))
        publishGoodsPhoto(photo, std::move(success), std::move(failure));
    else if (auto album = std::dynamic_pointer_cast<ZVGoodsPhotoAlbum>(goods))
        publishGoodsPhotoAlbum(album, std::move(success), std::move(failure));
}

void ZVGoodsManager::publishGoodsPhoto(const std::shared_ptr<ZVGoodsPhoto>& goods,
                                       GoodsDone success, ZVFailure failure) {
    if (!goods) return;
    // The ticket is taken now so that sendPublish can refuse to send if this user signs out before
    // the upload finishes.
    const auto owner = AccountManager::sharedAccountManager().signInTicket();
    // A resourceStatus other than 0 means the URL is already set, so the upload is skipped.
    if (goods->resourceStatus != 0) {
        sendPublish(goods, owner, std::move(success), std::move(failure));
        return;
    }
    // The throttle is shared by the progress callbacks; when report returns false the update is
    // dropped, otherwise highest() is broadcast on the main queue.
    auto progress = std::make_shared<ZVPhotoPublishProgress>();
    ZorResourceUploader::sharedInstance().upload(
        goods->resourcePath.value_or(""), kImageResource,
        [this, owner, goods, success, failure](std::string url, std::string) {
            // The URL, the upload flag and the publish request are all handled on the main queue,
            // so these goods fields are written only there.
            onMain([this, owner, goods, success, failure, url] {
                goods->resourceUrl = url;
                goods->resourceStatus = 1;
                sendPublish(goods, owner, success, failure);
            });
        },
        [failure](const foundation::Error& error) { fail(failure, error); },
        [goods, progress](std::string, float value) {
            if (!progress->report(value, nowMilliseconds())) return;
            onMain([goods, progress] { broadcastProgress(progress->highest(), goods); });
        });
}

void ZVGoodsManager::publishGoodsPhotoAlbum(const std::shared_ptr<ZVGoodsPhotoAlbum>& goods,
                                            GoodsDone success, ZVFailure failure) {
    if (!goods) return;
    // This failure is called directly, not posted to the main queue.
    if (goods->photosArray.empty()) {
        if (failure) failure(ZVReplyEnvelope::localError("相册列表为空"));
        return;
    }
    const auto owner = AccountManager::sharedAccountManager().signInTicket();
    auto state = std::make_shared<AlbumPublish>();
    for (const auto& photo : goods->photosArray) {
        // Photos already uploaded keep their URLs and are neither uploaded again nor counted.
        if (photo->resourceStatus != 0) continue;
        // A photo with nothing to upload can never get its URL.
        if (!photo->resourcePath || photo->resourcePath->empty()) {
            // The publish stops here before any upload starts, even for photos already grouped in
            // state.
            fail(failure, ZVReplyEnvelope::localError("文件不存在", -2));
            return;
        }
        // Grouping by path means a file used by two photos is uploaded once and its URL is set on
        // both.
        state->photos[*photo->resourcePath].push_back(photo);
        state->progress.addPath(*photo->resourcePath);
    }
    // total counts distinct paths, not photos: three photos from two files give a total of 2.
    state->total = state->photos.size();
    // Every photo is already uploaded, so the request goes out at once with no progress
    // broadcasts.
    if (state->total == 0) {
        sendPublish(goods, owner, std::move(success), std::move(failure));
        return;
    }
    // complete runs only on the main queue, posted by each upload callback, so the counters need
    // no lock; it acts only when finished reaches total.
    auto complete = [this, owner, state, goods, success,
                     failure](std::optional<foundation::Error> error) {
        ++state->finished;
        if (error) {
            ++state->failed;
            state->lastError = std::move(error);
        }
        if (state->finished != state->total) return;
        // Any failed upload fails the whole publish with the last error. Photos that did upload
        // keep their URL and resourceStatus 1, so a retry uploads only the failed paths.
        if (state->failed > 0) {
            if (failure) failure(*state->lastError);
            return;
        }
        sendPublish(goods, owner, success, failure);
    };
    std::vector<std::string> paths;
    for (const auto& [path, _] : state->photos) paths.push_back(path);
    for (const auto& path : paths) {
        ZorResourceUploader::sharedInstance().upload(
            path, kImageResource,
            [state, path, complete](std::string url, std::string) {
                onMain([state, path, complete, url] {
                    // The group always exists, because every path in the loop came from this map's
                    // keys.
                    for (const auto& photo : state->photos[path]) {
                        photo->resourceUrl = url;
                        photo->resourceStatus = 1;
                    }
                    complete(std::nullopt);
                });
            },
            [complete](const foundation::Error& error) {
                onMain([complete, error] { complete(error); });
            },
            [state, goods](std::string reported, float value) {
                // The shared progress object returns a combined value only when it accepts an
                // update; only that value is broadcast.
                if (auto mean = state->progress.report(reported, value, nowMilliseconds()))
                    onMain([mean = *mean, goods] { broadcastProgress(mean, goods); });
            });
    }
}

void ZVGoodsManager::sendPublish(const GoodsPtr& goods, const AccountManager::SignInTicket& owner,
                                 GoodsDone success, ZVFailure failure) {
    // Its seller has signed out since the uploads began: nothing goes out
    // under whoever is signed in now.
    const auto me = AccountManager::sharedAccountManager().credentialsFor(owner);
    // credentialsFor gives nothing once the ticket's user has signed out; the failure is posted
    // and no request is sent.
    if (!me) return fail(failure, ZVReplyEnvelope::localError("未登录"));
    if (std::dynamic_pointer_cast<ZVGoodsPhotoAlbum>(goods)) {
        // An index past the end takes the first photo as the cover.
        const auto& photos = goods->photosArray;
        // With three photos, a coverIndex of 5 takes photo 0.
        const std::size_t cover = goods->coverIndex < photos.size() ? goods->coverIndex : 0;
        goods->coverUrl = photos.at(cover)->resourceUrl;
    } else {
        goods->coverUrl = goods->resourceUrl;
    }
    // The model is built after coverUrl is set, so the request carries it, and photo orders go out
    // 1-based.
    auto model = goods->getModel();
    PublishGoodsRequestParams params(model.get(), me->uid, me->token);
    ZVGoodsRequestOperator::publishGoods(
        params,
        [goods, success](std::optional<long long> goodsId) {
            // goodsId is written in the operator's callback, before success is posted to the main
            // queue.
            goods->goodsId = goodsId;
            onMain([goods, success] {
                if (success) success(goods);
            });
        },
        [failure](const foundation::Error& error) { fail(failure, error); });
}

void ZVGoodsManager::getGoodsInfoSummary(
    ZVParamValue goodsId, std::function<void(GoodsPtr, std::shared_ptr<UserInfo>)> success,
    ZVFailure failure) {
    ZVGoodsRequestOperator::getGoodsInfoSummary(
        goodsId,
        [this, success](std::shared_ptr<ZVGoodsModel> goods,
                        std::shared_ptr<AccountModel> publisher) {
            // This success is called directly in the operator's callback without a post to the
            // main queue. An unknown goods type gives null goods, and a missing publisher gives a
            // null UserInfo.
            if (!success) return;
            success(goodsModelToGoodsObject(goods),
                    publisher ? std::make_shared<UserInfo>(*publisher) : nullptr);
        },
        [failure](const foundation::Error& error) { fail(failure, error); });
}

void ZVGoodsManager::getGoodsInfoContent(ZVParamValue goodsId, GoodsDone success,
                                         ZVFailure failure) {
    const auto me = AccountManager::sharedAccountManager().credentials();
    GetGoodsInfoContentRequestParams params(me.uid, me.token);
    ZVGoodsRequestOperator::getGoodsInfoContent(
        params, goodsId,
        [this, success](std::shared_ptr<ZVGoodsModel> goods) {
            // This is also called directly in the operator's callback; the credentials are read
            // when the call is made, with no ticket check as in publishing.
            if (success) success(goodsModelToGoodsObject(goods));
        },
        [failure](const foundation::Error& error) { fail(failure, error); });
}

void ZVGoodsManager::buyGoods(ZVParamValue goodsId, std::function<void()> success,
                              ZVFailure failure) {
    const auto me = AccountManager::sharedAccountManager().credentials();
    BuyGoodsRequestParams params(goodsId, me.uid, me.token);
    ZVGoodsRequestOperator::buyGoods(
        params,
        [success] {
            onMain([success] {
                if (success) success();
            });
        },
        [failure](const foundation::Error& error) { fail(failure, error); });
}

void ZVGoodsManager::getGoodsListForUser(
    ZVParamValue uid, long long type, long long count, ZVParamValue content,
    std::function<void(std::vector<GoodsPtr>, std::optional<std::string>, bool)> success,
    ZVFailure failure) {
    ZVGoodsRequestOperator::getUserGoodsList(
        uid, type, count, content,
        [this, success](ZVGoodsRequestOperator::GoodsList records, std::optional<std::string> next,
                        bool hasMore) {
            std::vector<GoodsPtr> list;
            // Null records and records of unknown type convert to null and are dropped, so the
            // list can be shorter than the records returned.
            for (const auto& record : records)
                if (auto goods = goodsModelToGoodsObject(record)) list.push_back(goods);
            onMain([success, list = std::move(list), next, hasMore] {
                if (success) success(list, next, hasMore);
            });
        },
        [failure](const foundation::Error& error) { fail(failure, error); });
}

void ZVGoodsManager::getMyPublishGoodsList(long long, long long, ZVParamValue,
                                           std::function<void(std::vector<GoodsPtr>)>,
                                           ZVFailure failure) {
    // Every argument is ignored; the failure is posted to the main queue.
    fail(failure, ZVReplyEnvelope::localError("暂不支持"));
}

void ZVGoodsManager::addGoodsObjectToMemory(const GoodsPtr& goods) {
    if (!goods || !goods->goodsId) return;
    auto& stored = dictGoodsInfo_[*goods->goodsId];
    // A complete entry is kept. A missing or incomplete entry is replaced, even by another
    // incomplete object.
    if (!stored || !stored->isCompleteInfo) stored = goods;
}

ZVGoodsManager::GoodsPtr ZVGoodsManager::goodsModelToGoodsObject(
    const std::shared_ptr<ZVGoodsModel>& model) const {
    if (!model) return nullptr;
    // A missing type reads as 0, which matches neither goods type and yields null.
    const long long type = model->type.value_or(0);
    if (type == kZVGoodsTypePhoto) return ZVGoodsPhoto::initWithModel(*model);
    if (type == kZVGoodsTypePhotoAlbum) return ZVGoodsPhotoAlbum::initWithModel(*model);
    return nullptr;
}
