#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/AccountManager.h"
#include "app/ZVExtension.h"
#include "net/ZVParams.h"
#include "net/ZVRequestExecutor.h"

class UserInfo;
class ZVGoodsBase;
class ZVGoodsDatabase;
class ZVGoodsModel;
class ZVGoodsPhoto;
class ZVGoodsPhotoAlbum;

// Told, on the main queue, how far the uploads of a goods being published are.
class ZVGoodsManagerDelegate : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "ZVGoodsManagerDelegate";
    virtual void onProgress(float progress, const std::shared_ptr<ZVGoodsBase>& goodsObject) = 0;
};

// Paid single photos and photo sets: new goods, publishing (uploads first,
// progress on the observer bus), buying, summaries, contents and user lists,
// a memory cache by goods id, and the signed-in user's goods database.
// Results reach the caller on the main queue.
class ZVGoodsManager {
  public:
    using GoodsPtr = std::shared_ptr<ZVGoodsBase>;
    using GoodsDone = std::function<void(GoodsPtr)>;

    static ZVGoodsManager& sharedInstance();
    // Tests: forgets the instance, its memory cache and its database.
    static void resetSharedInstanceForTesting();

    void initForLogin(std::int64_t userId);
    void uninitForLogout();
    const std::shared_ptr<ZVGoodsDatabase>& database() const { return database_; }

    // 2: a single photo, 1: a photo set, of the signed-in seller; none else.
    GoodsPtr newGoodsWithType(long long type);

    // Nothing happens for an object that is neither a photo nor a photo set.
    void publishGoods(const GoodsPtr& goods, GoodsDone success, ZVFailure failure);
    void publishGoodsPhoto(const std::shared_ptr<ZVGoodsPhoto>& goods, GoodsDone success,
                           ZVFailure failure);
    // "相册列表为空" at once for a set without photos.
    void publishGoodsPhotoAlbum(const std::shared_ptr<ZVGoodsPhotoAlbum>& goods, GoodsDone success,
                                ZVFailure failure);

    void getGoodsInfoSummary(ZVParamValue goodsId,
                             std::function<void(GoodsPtr, std::shared_ptr<UserInfo>)> success,
                             ZVFailure failure);
    void getGoodsInfoContent(ZVParamValue goodsId, GoodsDone success, ZVFailure failure);
    void buyGoods(ZVParamValue goodsId, std::function<void()> success, ZVFailure failure);
    // Records of other types than 1 and 2 are left out of the list.
    void getGoodsListForUser(
        ZVParamValue uid, long long type, long long count, ZVParamValue content,
        std::function<void(std::vector<GoodsPtr>, std::optional<std::string>, bool)> success,
        ZVFailure failure);
    // The server has no such list: fails at once.
    void getMyPublishGoodsList(long long type, long long count, ZVParamValue lastCreateTime,
                               std::function<void(std::vector<GoodsPtr>)> success,
                               ZVFailure failure);

    // Keeps an object under its goods id unless a complete one is there.
    void addGoodsObjectToMemory(const GoodsPtr& goods);
    const std::map<long long, GoodsPtr>& dictGoodsInfo() const { return dictGoodsInfo_; }
    GoodsPtr goodsModelToGoodsObject(const std::shared_ptr<ZVGoodsModel>& model) const;

  private:
    ZVGoodsManager() = default;
    // The publish request once every photo has its URL.
    // Sends the publish request for the user of owner only.
    void sendPublish(const GoodsPtr& goods, const AccountManager::SignInTicket& owner,
                     GoodsDone success, ZVFailure failure);

    std::shared_ptr<ZVGoodsDatabase> database_;
    std::map<long long, GoodsPtr> dictGoodsInfo_;
};
