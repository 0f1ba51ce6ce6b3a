/*
 * Turns each people-list call into a POST whose form holds the page size, the cursor when one is
 * given and the call's own fields, and maps the reply's data into a UserRecommendListServerModel
 * through one shared mapping. That mapping fails with code -2 and the call's "no more" text when
 * data is null, and with -1 and its "unreadable" text when no page can be built, so every list
 * call reports the same two local errors. The new-guide call is a GET mapped to a vector of
 * accounts. The follow-state query hands back the raw data under an account-checked request.
 */
#include "people/ZVContactRequestOperator.h"

#include <nlohmann/json.hpp>

#include "account/AccountManager.h"
#include "net/ZVReplyEnvelope.h"
#include "people/UserRecommendServerModel.h"
#include "platform/foundation/Value.h"

namespace {

using json = nlohmann::json;
using ListPtr = std::shared_ptr<UserRecommendListServerModel>;

// The failure texts of one list call: no "data", and "data" unreadable.
struct ListTexts {
    // Given to the failure callback with code -2 when the reply's data is null.
    const char* noMore;
    // Used with code -1 when data is present but initWithDictionary returns no page.
    const char* unreadable;
};

// The cursor is added only when present and non-empty, so a first page sends just the size: size
// 20 with no cursor gives {"size": 20}.
ZVParams pageFields(long long size, const ZVTextField& context) {
    ZVParams fields = {{"size", size}};
    if (!foundation::isNullOrEmpty(context)) fields["context"] = *context;
    return fields;
}

void sendList(std::string path, ZVParams fields, ListTexts texts,
              ZVContactRequestOperator::ListSuccess success, ZVFailure failure) {
    // Captures texts by value, so the failure strings stay bound to this call when the reply
    // arrives later; the second argument, the whole reply, is ignored.
    ZVReplyMapping<ListPtr> mapping = [texts](const json& data, const json&) -> ZVMapped<ListPtr> {
        if (data.is_null()) return ZVReplyEnvelope::localError(texts.noMore, -2);
        auto page = UserRecommendListServerModel::initWithDictionary(data);
        if (!page) return ZVReplyEnvelope::localError(texts.unreadable, -1);
        return page;
    };
    ZVRequestExecutor::send<ListPtr>(
        ZVRequestDescription(ZVHttpMethod::POST, std::move(path),
                             std::make_shared<ZVParams>(std::move(fields))),
        mapping, std::move(success), std::move(failure));
}

// A user's followers or followed users: the uid fills the path and the form.
void sendRelationList(const ZVParamValue& uid, const char* list, long long size,
                      const ZVTextField& context, ListTexts texts,
                      ZVContactRequestOperator::ListSuccess success, ZVFailure failure) {
    ZVParams fields = pageFields(size, context);
    // The uid appears twice: once in the path, through ZVUrlComponent, and once as a form field.
    fields["uid"] = uid;
    sendList("/user/" + ZVUrlComponent(uid) + list, std::move(fields), texts, std::move(success),
             std::move(failure));
}

}  // namespace

void ZVContactRequestOperator::getBillboardListByType(long long type, long long size,
                                                      ZVTextField context, ListSuccess success,
                                                      Failure failure) {
    // The type becomes a path segment: type 2 posts to /user/billboard/2.
    sendList("/user/billboard/" + std::to_string(type), pageFields(size, context),
             {"获取榜单，没有更多信息", "获取榜单，解析数据失败"}, std::move(success),
             std::move(failure));
}

void ZVContactRequestOperator::getRecommendUserListByUid(ZVParamValue uid, long long size,
                                                         ZVTextField context, ListSuccess success,
                                                         Failure failure) {
    ZVParams fields = pageFields(size, context);
    fields["uid"] = uid;
    sendList("/user/recommendUsers", std::move(fields),
             {"获取推荐用户列表，没有更多信息", "获取推荐用户列表，解析数据失败"},
             std::move(success), std::move(failure));
}

void ZVContactRequestOperator::queryUser(std::string query, ZVParamValue currUid, long long size,
                                         ZVTextField context, ListSuccess success,
                                         Failure failure) {
    ZVParams fields = pageFields(size, context);
    fields["uid"] = currUid;
    // currUid goes in as uid, the searcher's own id, alongside the search text.
    fields["query"] = std::move(query);
    sendList("/search/user", std::move(fields),
             {"搜索用户，没有更多信息", "搜索用户，解析数据失败"}, std::move(success),
             std::move(failure));
}

void ZVContactRequestOperator::getUserFollowerListByUid(ZVParamValue uid, long long size,
                                                        ZVTextField context, ListSuccess success,
                                                        Failure failure) {
    sendRelationList(uid, "/followers", size, context,
                     {"获取粉丝列表，没有更多信息", "获取粉丝列表，解析数据失败"},
                     std::move(success), std::move(failure));
}

void ZVContactRequestOperator::getUserFollowListByUid(ZVParamValue uid, long long size,
                                                      ZVTextField context, ListSuccess success,
                                                      Failure failure) {
    sendRelationList(uid, "/follows", size, context,
                     {"获取关注列表，没有更多信息", "获取关注列表，解析数据失败"},
                     std::move(success), std::move(failure));
}

void ZVContactRequestOperator::getRecommendUserForNewGuide(
    std::function<void(std::vector<std::shared_ptr<AccountModel>>)> success, Failure failure) {
    using Accounts = std::vector<std::shared_ptr<AccountModel>>;
    // Its callers hide their progress overlay in either callback, so a reply
    // without users is a failure rather than silence.
    ZVReplyMapping<Accounts> mapping = [](const json& data, const json&) -> ZVMapped<Accounts> {
        if (data.is_null()) return ZVReplyEnvelope::localError("获取推荐用户，没有更多信息", -2);
        if (!data.is_array()) return ZVReplyEnvelope::localError("获取推荐用户，解析数据失败", -1);
        Accounts accounts;
        // Elements that AccountModel cannot read are skipped without error, so an array of only
        // unreadable entries succeeds with an empty vector.
        for (const auto& element : data)
            if (auto account = AccountModel::initWithDictionary(element))
                accounts.push_back(std::move(account));
        return accounts;
    };
    ZVRequestExecutor::send<Accounts>(
        ZVRequestDescription(ZVHttpMethod::GET, "/recommendUser/forNewGuide",
                             std::make_shared<ZVParams>()),
        mapping, std::move(success), std::move(failure));
}

void ZVContactRequestOperator::queryFollowStatus(const std::vector<long long>& otherUids,
                                                 std::function<void(const nlohmann::json&)> success,
                                                 Failure failure) {
    std::string joined;
    // Joins the uids with commas and no spaces: {3, 7, 9} becomes "3,7,9", and an empty vector
    // sends an empty string.
    for (std::size_t i = 0; i < otherUids.size(); ++i)
        joined += (i ? "," : "") + std::to_string(otherUids[i]);
    long long me = 0;
    // Without account info, or without a uid in it, the path is built for user 0.
    if (auto info = AccountManager::sharedAccountManager().myInfo()) me = info->uid.value_or(0);
    ZVReplyMapping<json> mapping = [](const json& data, const json&) -> ZVMapped<json> {
        return data;
    };
    std::function<void(json)> deliver;
    // Only a non-empty success is wrapped, so a caller passing none leaves deliver empty.
    if (success) deliver = [success](const json& data) { success(data); };
    ZVRequestExecutor::send<json>(
        ZVRequestDescription::accountChecked(
            ZVHttpMethod::POST, "/user/" + std::to_string(me) + "/followStatus",
            std::make_shared<ZVParams>(ZVParams{{"otherUids", joined}})),
        mapping, std::move(deliver), std::move(failure));
}
