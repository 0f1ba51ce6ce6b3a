/*
 * Builds and sends the paid API's goods requests: publish, buy, summary, content and a user's
 * goods list. Each method makes a request description with paidAccountRequest and supplies a
 * mapping from the reply's "data" to the callback's arguments. The summary mapping reads the whole
 * reply instead. The method then hands the description, mapping and callbacks to
 * ZVRequestExecutor::send. When a required id is null, the description is still built, but refuse
 * replaces its parameter builder so that building it yields a local error.
 */
#include "paid/ZVGoodsRequestOperator.h"

#include <nlohmann/json.hpp>

#include "account/AccountManager.h"
#include "account/AccountModel.h"
#include "net/ZVJsonMapper.h"
#include "net/ZVReplyEnvelope.h"
#include "paid/GoodsRequestParams.h"
#include "paid/PaidRequest.h"
#include "paid/ZVGoodsModel.h"
#include "paid/ZVPaging.h"
#include "platform/foundation/Value.h"

namespace {

using json = nlohmann::json;

// Argument failures come from the worker queue and send nothing.
void refuse(ZVRequestDescription& d) {
    // Only the parameter builder changes; the method and path stay as built, and the executor
    // receives the error when it builds the parameters.
    d.buildParameters = []() -> std::variant<ZVParamsPtr, foundation::Error> {
        return ZVReplyEnvelope::localError("参数错误");
    };
}

// "/goods/<id>?token=<token>", the token escaped for the query.
std::string goodsPath(long long goodsId) {
    // The token is read from the shared account at the moment the path is built.
    const auto token = AccountManager::sharedAccountManager().credentials().token;
    return "/goods/" + std::to_string(goodsId) + "?token=" + ZVUrlComponent(ZVParamValue(token));
}

}  // namespace

void ZVGoodsRequestOperator::publishGoods(const PublishGoodsRequestParams& params,
                                          std::function<void(std::optional<long long>)> success,
                                          ZVFailure failure) {
    // The goods id comes from "data"; a missing key gives an empty id.
    ZVReplyMapping<std::optional<long long>> mapping = [](const json& data, const json&) {
        return ZVMapped<std::optional<long long>>(
            ZVJsonMapper::number(foundation::Value(data)["goodsId"]));
    };
    ZVRequestExecutor::send<std::optional<long long>>(
        paidAccountRequest(ZVHttpMethod::POST, "/goods", params.getParams()), mapping,
        std::move(success), std::move(failure));
}

void ZVGoodsRequestOperator::buyGoods(const BuyGoodsRequestParams& params,
                                      std::function<void()> success, ZVFailure failure) {
    // This overload takes no mapping, so success receives no values.
    ZVRequestExecutor::send(
        paidAccountRequest(ZVHttpMethod::POST, "/goods/buy", params.getParams()),
        std::move(success), std::move(failure));
}

void ZVGoodsRequestOperator::getGoodsInfoSummary(
    ZVParamValue goodsId, std::function<void(GoodsPtr, std::shared_ptr<AccountModel>)> success,
    ZVFailure failure) {
    // The path uses integerValue() before the null check; for a null id, refuse is then applied to
    // this description.
    auto d = paidAccountRequest(ZVHttpMethod::GET, goodsPath(goodsId.integerValue()),
                                std::make_shared<ZVParams>());
    if (goodsId.isNull()) refuse(d);
    using Summary = ZVMapped<GoodsPtr, std::shared_ptr<AccountModel>>;
    // "data" is ignored here. "goods" and "publisher" are read from the whole reply, and each
    // becomes nullptr unless it is an object, so success may get a goods without a publisher or
    // the reverse.
    ZVReplyMapping<GoodsPtr, std::shared_ptr<AccountModel>> mapping = [](const json&,
                                                                         const json& reply) {
        foundation::Value source(reply);
        const auto goods = source["goods"];
        const auto publisher = source["publisher"];
        return Summary(
            goods.isObject() ? ZVGoodsModel::initWithDictionary(*goods.json()) : nullptr,
            publisher.isObject() ? AccountModel::initWithDictionary(*publisher.json()) : nullptr);
    };
    ZVRequestExecutor::send<GoodsPtr, std::shared_ptr<AccountModel>>(
        std::move(d), mapping, std::move(success), std::move(failure));
}

void ZVGoodsRequestOperator::getGoodsInfoContent(const GetGoodsInfoContentRequestParams& params,
                                                 ZVParamValue goodsId,
                                                 std::function<void(GoodsPtr)> success,
                                                 ZVFailure failure) {
    ZVReplyMapping<GoodsPtr> mapping = [](const json& data, const json&) {
        // Non-object data reaches success as a null goods, not failure.
        return ZVMapped<GoodsPtr>(data.is_object() ? ZVGoodsModel::initWithDictionary(data)
                                                   : nullptr);
    };
    ZVRequestExecutor::send<GoodsPtr>(
        paidAccountRequest(ZVHttpMethod::POST, goodsPath(goodsId.integerValue()),
                           params.getParams()),
        mapping, std::move(success), std::move(failure));
}

void ZVGoodsRequestOperator::getUserGoodsList(
    ZVParamValue uid, long long type, long long count, ZVParamValue context,
    std::function<void(GoodsList, std::optional<std::string>, bool)> success, ZVFailure failure) {
    auto params = std::make_shared<ZVParams>();
    (*params)["token"] = AccountManager::sharedAccountManager().credentials().token;
    (*params)["type"] = type;
    (*params)["size"] = count;
    // The paging context is sent under the key "content", and only when one is given.
    if (!context.isNull()) (*params)["content"] = context;
    // When the assigned token reads as null, the key is removed so that no null token is sent.
    if ((*params)["token"].isNull()) params->erase("token");
    auto d = paidAccountRequest(
        ZVHttpMethod::POST, "/user/" + std::to_string(uid.integerValue()) + "/goodsList", params);
    // Same pattern as the summary: the path is built from integerValue() first, then refuse
    // applies for a null uid.
    if (uid.isNull()) refuse(d);
    using Page = ZVMapped<GoodsList, std::optional<std::string>, bool>;
    ZVReplyMapping<GoodsList, std::optional<std::string>, bool> mapping = [](const json& data,
                                                                             const json&) {
        // Items come from "goodsList" and the next context from "content"; with hasMoreWhenAbsent,
        // a reply lacking the flag counts as having more pages.
        auto page = ZVPaging::read<ZVGoodsModel>(
            data, "goodsList", {.contextKey = "content", .hasMoreWhenAbsent = true});
        return Page(std::move(page.items), std::move(page.context), page.hasMore);
    };
    ZVRequestExecutor::send<GoodsList, std::optional<std::string>, bool>(
        std::move(d), mapping, std::move(success), std::move(failure));
}
