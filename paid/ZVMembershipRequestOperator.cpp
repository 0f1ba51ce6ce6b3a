/*
 * Turns each membership call into a ZVRequestDescription and hands it to ZVRequestExecutor
 * together with a mapping from the reply's "data" to the callback's values; the executor then
 * delivers success or failure. Parameters are built later through buildParameters, which is also
 * where a call with nothing to ask becomes an argument failure. Each mapping rejects a "data" that
 * is not an object: with a local error, or, for the member list, by calling the failure with no
 * error.
 */
#include "paid/ZVMembershipRequestOperator.h"

#include <nlohmann/json.hpp>

#include "account/AccountManager.h"
#include "net/ZVJsonMapper.h"
#include "net/ZVReplyEnvelope.h"
#include "paid/ZVMembershipModel.h"
#include "paid/ZVPaging.h"
#include "platform/foundation/Value.h"

namespace {

using json = nlohmann::json;

constexpr const char* kMissingArgument = "参数不能为空(-1)";

// A redemption code counts only when it has text.
bool hasCode(const std::optional<std::string>& code) {
    return code && !code->empty();
}

// Makes a signed POST. The required parameters are passed together with kMissingArgument as the
// argument-failure text, and the optional ones are passed separately.
ZVRequestDescription signedPost(std::string path, ZVParams required, ZVParams optional = {}) {
    ZVRequestDescription d(ZVHttpMethod::POST, std::move(path));
    d.buildParameters = ZVRequestDescription::signedParameters(
        std::move(required), kMissingArgument, std::move(optional));
    return d;
}

// Nothing to ask without a signed-in user: the failure comes from the worker
// queue like every other argument failure.
void refuse(ZVRequestDescription& d) {
    d.buildParameters = []() -> std::variant<ZVParamsPtr, foundation::Error> {
        return ZVReplyEnvelope::localError(kMissingArgument);
    };
}

}  // namespace

void ZVMembershipRequestOperator::buyMembership(
    ZVParamValue uid, long long membershipType, std::optional<std::string> membershipCode,
    std::function<void(MembershipPtr, ZVNumberField)> success, ZVFailure failure) {
    auto me = AccountManager::sharedAccountManager().credentials();
    ZVParams optional;
    // An empty string counts as no code, so "membershipCode" is left out of the request entirely.
    if (hasCode(membershipCode)) optional["membershipCode"] = *membershipCode;
    auto d = signedPost("/membership",
                        {{"fromUid", me.uid},
                         {"toUid", uid},
                         {"membershipType", membershipType},
                         {"token", me.token},
                         {"version", "2.0"}},
                        std::move(optional));
    d.accountCheck = true;
    // A success without "data" fails instead of leaving the buyer waiting.
    ZVReplyMapping<MembershipPtr, ZVNumberField> mapping =
        [](const json& data, const json&) -> ZVMapped<MembershipPtr, ZVNumberField> {
        if (!data.is_object()) return ZVReplyEnvelope::localError("返回值出错");
        foundation::Value source(data);
        const json empty = json::object();
        // A missing or non-object "membershipInfo" still yields a model, built from an empty
        // object, so success always receives a non-null membership.
        const auto info = source["membershipInfo"];
        return ZVMapped<MembershipPtr, ZVNumberField>(
            ZVMembershipModel::initWithDictionary(info.isObject() ? *info.json() : empty),
            ZVJsonMapper::number(source["toDefaultChannelId"]));
    };
    ZVRequestExecutor::send<MembershipPtr, ZVNumberField>(std::move(d), mapping, std::move(success),
                                                          std::move(failure));
}

void ZVMembershipRequestOperator::queryMyMembershipWithUid(ZVParamValue uid,
                                                           std::optional<std::string> context,
                                                           long long size, MembersPage success,
                                                           OptionalFailure failure) {
    // When no uid is given the signed-in user's uid is used. With nobody signed in, uid stays null
    // and the request is refused below.
    if (uid.isNull())
        if (auto me = AccountManager::sharedAccountManager().signedInCredentials()) uid = me->uid;
    auto d = signedPost("/user/" + std::to_string(uid.integerValue()) + "/memberships",
                        {{"context", context.value_or("")}, {"size", size}});
    if (uid.isNull()) refuse(d);
    ZVReplyMapping<Members, std::optional<std::string>, bool> mapping =
        [failure](const json& data,
                  const json&) -> ZVMapped<Members, std::optional<std::string>, bool> {
        if (!data.is_object()) {
            // Instead of returning a local error, this calls the caller's failure directly with no
            // error and returns nothing().
            if (failure) failure(std::nullopt);
            return ZVMapped<Members, std::optional<std::string>, bool>::nothing();
        }
        auto page = ZVPaging::read<ZVMembershipUserModel>(data, "list");
        return {std::move(page.items), std::move(page.context), page.hasMore};
    };
    // The executor takes a plain ZVFailure, so the optional-error callback is adapted here; an
    // empty failure stays empty.
    ZVFailure plain;
    if (failure) plain = [failure](const foundation::Error& e) { failure(e); };
    ZVRequestExecutor::send<Members, std::optional<std::string>, bool>(
        std::move(d), mapping, std::move(success), std::move(plain));
}

void ZVMembershipRequestOperator::queryMyMembershipCards(std::optional<std::string> context,
                                                         long long size, CardsPage success,
                                                         ZVFailure failure) {
    auto me = AccountManager::sharedAccountManager().credentials();
    // Without a signed-in uid the path is built with 0 only so that a description exists; refuse
    // then makes the call fail with kMissingArgument.
    auto d = signedPost("/user/" + std::to_string(me.uid.value_or(0)) + "/membershipCards",
                        {{"context", context.value_or("")}, {"size", size}, {"token", me.token}});
    if (!me.uid) refuse(d);
    ZVReplyMapping<Cards, std::optional<std::string>, bool> mapping =
        [](const json& data, const json&) -> ZVMapped<Cards, std::optional<std::string>, bool> {
        if (!data.is_object()) return ZVReplyEnvelope::localError("返回值出错");
        // ZVPaging reads the "list" items along with the paging context and hasMore flag, and the
        // caller passes that context back on the next call.
        auto page = ZVPaging::read<ZVMembershipModel>(data, "list");
        return {std::move(page.items), std::move(page.context), page.hasMore};
    };
    ZVRequestExecutor::send<Cards, std::optional<std::string>, bool>(
        std::move(d), mapping, std::move(success), std::move(failure));
}
