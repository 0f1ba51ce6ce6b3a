#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/ZVParams.h"
#include "net/ZVRequestExecutor.h"

class AccountModel;
class BuyGoodsRequestParams;
class GetGoodsInfoContentRequestParams;
class PublishGoodsRequestParams;
class ZVGoodsModel;

// Goods on the API server. Calls return at once; replies reach the callbacks
// (either may be empty) on the main queue. A transport failure raises no
// analytics event here.
class ZVGoodsRequestOperator {
  public:
    using GoodsPtr = std::shared_ptr<ZVGoodsModel>;
    using GoodsList = std::vector<GoodsPtr>;

    // success(goods id: "data" → "goodsId", none without "data").
    static void publishGoods(const PublishGoodsRequestParams& params,
                             std::function<void(std::optional<long long>)> success,
                             ZVFailure failure);
    static void buyGoods(const BuyGoodsRequestParams& params, std::function<void()> success,
                         ZVFailure failure);
    // The goods and its publisher, read beside "status". "参数错误" without
    // a goods id.
    static void getGoodsInfoSummary(
        ZVParamValue goodsId, std::function<void(GoodsPtr, std::shared_ptr<AccountModel>)> success,
        ZVFailure failure);
    static void getGoodsInfoContent(const GetGoodsInfoContentRequestParams& params,
                                    ZVParamValue goodsId, std::function<void(GoodsPtr)> success,
                                    ZVFailure failure);
    // Pages with "content"; more pages unless the reply says otherwise.
    // "参数错误" without a user id.
    static void getUserGoodsList(
        ZVParamValue uid, long long type, long long count, ZVParamValue context,
        std::function<void(GoodsList, std::optional<std::string> content, bool hasMore)> success,
        ZVFailure failure);
};
