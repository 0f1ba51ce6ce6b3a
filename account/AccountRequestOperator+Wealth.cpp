/*
 * Builds the wallet requests: withdrawal, exchanging sprocks to RMB, wealth detail, and binding
 * and reading the bound Alipay account. Each goes through ZVRequestExecutor. The signed posts
 * report a missing required value as "参数错误", and the two mappers that need a value turn a null
 * data into a local error instead of a success.
 */
#include <nlohmann/json.hpp>

#include "account/AccountRequestOperator.h"
#include "net/ZVJsonMapper.h"
#include "net/ZVReplyEnvelope.h"
#include "platform/foundation/Value.h"
#include "wallet/ZVWealthModel.h"

namespace {

using json = nlohmann::json;

ZVRequestDescription signedWealthPost(std::string path, ZVParams required) {
    auto d = ZVRequestDescription::accountChecked(ZVHttpMethod::POST, std::move(path));
    // This works like the profile requests' signed post, but a missing required value is reported
    // with the wallet's own error text.
    d.buildParameters = ZVRequestDescription::signedParameters(std::move(required), "参数错误");
    return d;
}

}  // namespace

void AccountRequestOperator::makeWithdraw(const MakeWithdrawParams& params, Done success,
                                          Failure failure) {
    // The parameters object supplies the whole parameter set for the withdrawal.
    ZVRequestExecutor::send(ZVRequestDescription::accountChecked(
                                ZVHttpMethod::POST, "/wealth/makeWithdrawals", params.getParams()),
                            std::move(success), std::move(failure));
}

void AccountRequestOperator::sprockExchangeToRMB(long long sprockCount,
                                                 std::function<void(const json&)> success,
                                                 Failure failure) {
    ZVReplyMapping<json> mapping = [](const json& data, const json&) -> ZVMapped<json> {
        // A null data becomes the local error "返回值错误", so success never sees null; any other JSON,
        // such as a number or a string, passes through unchanged.
        if (data.is_null()) return ZVReplyEnvelope::localError("返回值错误");
        return data;
    };
    std::function<void(json)> deliver;
    // deliver stays empty when success is empty; otherwise it adapts the executor's by-value json
    // to the caller's const reference.
    if (success) deliver = [success](const json& data) { success(data); };
    // The count is written in decimal into the query: 250 gives "?sq=250", and a negative count is
    // sent with its sign.
    ZVRequestExecutor::send<json>(
        ZVRequestDescription::accountChecked(
            ZVHttpMethod::GET, "/api/sqExchangeToRMB?sq=" + std::to_string(sprockCount)),
        mapping, std::move(deliver), std::move(failure));
}

void AccountRequestOperator::queryWealthDetail(
    const QueryWealthDetailParams& params,
    std::function<void(std::shared_ptr<ZVWealthModel>)> success, Failure failure) {
    // A success without "data" is reported as a failure, so no caller waits
    // for an answer that never comes.
    ZVReplyMapping<std::shared_ptr<ZVWealthModel>> mapping =
        [](const json& data, const json&) -> ZVMapped<std::shared_ptr<ZVWealthModel>> {
        // With data null the failure path runs, so a caller never waits on a success that carries
        // no model.
        if (data.is_null()) return ZVReplyEnvelope::localError("data is nil");
        return ZVWealthModel::initWithDictionary(data);
    };
    ZVRequestExecutor::send<std::shared_ptr<ZVWealthModel>>(
        ZVRequestDescription::accountChecked(ZVHttpMethod::POST, "/wealth/detail",
                                             params.getParams()),
        mapping, std::move(success), std::move(failure));
}

void AccountRequestOperator::bindAlipayAccount(ZVParamValue alipayAccount, ZVParamValue alipayName,
                                               ZVParamValue uid, ZVParamValue token,
                                               ZVParamValue code, Done success, Failure failure) {
    // version is fixed at "2.0", so of the six required values only the five caller values can be
    // absent.
    ZVRequestExecutor::send(
        signedWealthPost("/wealth/bindAlipayAccount", {{"uid", uid},
                                                       {"token", token},
                                                       {"alipayAccount", alipayAccount},
                                                       {"alipayName", alipayName},
                                                       {"code", code},
                                                       {"version", "2.0"}}),
        std::move(success), std::move(failure));
}

void AccountRequestOperator::boundAlipayAccountInfoForUid(
    ZVParamValue uid, ZVParamValue token,
    std::function<void(std::optional<std::string>, std::optional<std::string>)> success,
    Failure failure) {
    using Account = std::optional<std::string>;
    ZVReplyMapping<Account, Account> mapping = [](const json& data, const json&) {
        foundation::Value source(data);
        // Each field is read separately, so one can be present while the other is none.
        return ZVMapped<Account, Account>(ZVJsonMapper::text(source["alipayAccount"]),
                                          ZVJsonMapper::text(source["alipayName"]));
    };
    ZVRequestExecutor::send<Account, Account>(
        signedWealthPost("/wealth/boundAlipayAccountInfo", {{"uid", uid}, {"token", token}}),
        mapping, std::move(success), std::move(failure));
}
