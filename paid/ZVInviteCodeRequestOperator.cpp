/*
 * Sends the membership invite-code requests: create a batch, join by code, list batches, list a
 * batch's codes, and look up one code. Four methods read the current uid and token from the shared
 * account manager, wrap them in the matching params class and POST them. The lookup by code is a
 * GET with empty parameters and no timeout of its own. Each method supplies a mapping from the
 * reply's "data" to the success arguments. record turns a null "data" into local error -2 and a
 * non-object into -1, so those replies reach failure instead of success.
 */
#include "paid/ZVInviteCodeRequestOperator.h"

#include <nlohmann/json.hpp>

#include "account/AccountManager.h"
#include "net/ZVJsonMapper.h"
#include "net/ZVReplyEnvelope.h"
#include "paid/InviteCodeRequestParams.h"
#include "paid/PaidRequest.h"
#include "paid/ZVInviteCode.h"
#include "platform/foundation/Value.h"

namespace {

using json = nlohmann::json;

// The reply's "data" as one record: -2 when there is none, -1 when it is not
// an object a record can be made of.
template <class T>
ZVMapped<std::shared_ptr<T>> record(const json& data, const char* noMoreText,
                                    const char* parseText) {
    // Null is checked first because null is also not an object; in the other order, it would be
    // reported as -1.
    if (data.is_null()) return ZVReplyEnvelope::localError(noMoreText, -2);
    if (!data.is_object()) return ZVReplyEnvelope::localError(parseText, -1);
    return T::initWithDictionary(data);
}

}  // namespace

void ZVInviteCodeRequestOperator::createInviteCodesForType(
    unsigned long codeType, ZVParamValue num,
    std::function<void(std::shared_ptr<ZVInviteCodeBatch>)> success, ZVFailure failure) {
    auto me = AccountManager::sharedAccountManager().credentials();
    // The params take the uid, count, code type and token in this order.
    CreateInviteCodesRequestParams params(me.uid, num, codeType, me.token);
    ZVReplyMapping<std::shared_ptr<ZVInviteCodeBatch>> mapping = [](const json& data, const json&) {
        return record<ZVInviteCodeBatch>(data, "生成会员邀请码，没有更多信息",
                                         "生成会员邀请码，解析数据失败");
    };
    ZVRequestExecutor::send<std::shared_ptr<ZVInviteCodeBatch>>(
        paidAccountRequest(ZVHttpMethod::POST, "/membershipInviteCode", params.getParams()),
        mapping, std::move(success), std::move(failure));
}

void ZVInviteCodeRequestOperator::joinByInviteCodes(
    ZVParamValue code, ZVParamValue otherUid,
    std::function<void(std::optional<long long>, std::optional<std::string>)> success,
    ZVFailure failure) {
    auto me = AccountManager::sharedAccountManager().credentials();
    // The code and the other user's id go with the caller's own uid and token.
    JoinByInviteCodesRequestParams params(me.uid, otherUid, code, me.token);
    using Joined = ZVMapped<std::optional<long long>, std::optional<std::string>>;
    ZVReplyMapping<std::optional<long long>, std::optional<std::string>> mapping =
        [hasSuccess = static_cast<bool>(success)](const json& data, const json&) -> Joined {
        if (!hasSuccess) return ZVReplyEnvelope::localError("使用邀请码添加会员失败", -2);
        foundation::Value source(data);
        // "data" is not checked for being an object; missing keys give empty values.
        return Joined(ZVJsonMapper::number(source["memberNo"]),
                      ZVJsonMapper::text(source["idolNickName"]));
    };
    ZVRequestExecutor::send<std::optional<long long>, std::optional<std::string>>(
        paidAccountRequest(ZVHttpMethod::POST, "/membership/joinByCode", params.getParams()),
        mapping, std::move(success), std::move(failure));
}

void ZVInviteCodeRequestOperator::getInviteCodeBatchsWithSize(
    long long size, ZVParamValue context,
    std::function<void(std::shared_ptr<ZVInviteCodeBatchList>)> success, ZVFailure failure) {
    auto me = AccountManager::sharedAccountManager().credentials();
    // The paging context is passed as given, null included.
    GetInviteCodeBatchsRequestParams params(me.uid, size, context, me.token);
    ZVReplyMapping<std::shared_ptr<ZVInviteCodeBatchList>> mapping = [](const json& data,
                                                                        const json&) {
        return record<ZVInviteCodeBatchList>(data, "获取发放批次列表，没有更多信息",
                                             "获取发放批次列表，解析数据失败");
    };
    ZVRequestExecutor::send<std::shared_ptr<ZVInviteCodeBatchList>>(
        paidAccountRequest(ZVHttpMethod::POST, "/membershipInviteCode/batches", params.getParams()),
        mapping, std::move(success), std::move(failure));
}

void ZVInviteCodeRequestOperator::getInviteCodeListForBatchId(long batchId,
                                                              std::function<void(CodeList)> success,
                                                              ZVFailure failure) {
    auto me = AccountManager::sharedAccountManager().credentials();
    // The batch id goes only into the path, not into these params.
    GetInviteCodeListRequestParams params(me.uid, me.token);
    ZVReplyMapping<CodeList> mapping = [](const json& data, const json&) -> ZVMapped<CodeList> {
        // Unlike record, a non-array "data" gives success an empty list, and null elements are not
        // skipped.
        if (data.is_null())
            return ZVReplyEnvelope::localError("获取会员邀请码列表，没有更多信息", -2);
        CodeList codes;
        if (data.is_array())
            for (const auto& element : data)
                codes.push_back(ZVInviteCode::initWithDictionary(element));
        return codes;
    };
    ZVRequestExecutor::send<CodeList>(
        paidAccountRequest(ZVHttpMethod::POST,
                           "/membershipInviteCode/" + std::to_string(batchId) + "/codes",
                           params.getParams()),
        mapping, std::move(success), std::move(failure));
}

void ZVInviteCodeRequestOperator::getInviteCodeByCode(
    const std::string& code, std::function<void(std::shared_ptr<ZVInviteCode>)> success,
    ZVFailure failure) {
    // The code is escaped as one path component.
    auto d = paidAccountRequest(ZVHttpMethod::GET, "/membershipInviteCode/" + ZVUrlComponent(code),
                                std::make_shared<ZVParams>());
    // The timeout is cleared for this lookup only.
    d.timeout.reset();
    ZVReplyMapping<std::shared_ptr<ZVInviteCode>> mapping = [](const json& data, const json&) {
        // Both cases use the same message, so failure can tell them apart only by the code: -2 for
        // no data, -1 for non-object data.
        return record<ZVInviteCode>(data, "邀请码不存在", "邀请码不存在");
    };
    ZVRequestExecutor::send<std::shared_ptr<ZVInviteCode>>(std::move(d), mapping,
                                                           std::move(success), std::move(failure));
}
