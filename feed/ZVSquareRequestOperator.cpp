/*
 * Requests pages of posts for the square and the featured lists. Each call builds a request
 * description and hands it to sendPage; the parameters are either fixed at once or built when the
 * request is sent. sendPage maps the reply's data to a ZVSquareModel or to a local error carrying
 * that list's texts.
 */
#include "feed/ZVSquareRequestOperator.h"

#include <nlohmann/json.hpp>

#include "feed/ZVSquareModel.h"
#include "net/ZVParamHelp.h"
#include "net/ZVReplyEnvelope.h"
#include "platform/foundation/Value.h"

using json = nlohmann::json;
using Text = ZVSquareRequestOperator::Text;
using PagePtr = std::shared_ptr<ZVSquareModel>;

namespace {

// The two local error texts of one list: one for a reply without data and one for data that is not
// an object.
struct Texts {
    const char* noMore;
    const char* unreadable;
};
constexpr Texts kSquare{"获取广场POST列表，没有更多信息", "获取广场POST列表，解析数据失败"};
constexpr Texts kChoice{"获取精选集列表，没有更多信息", "获取精选集列表，解析数据失败"};

ZVParamValue contextValue(const Text& context) {
    // A null or empty context becomes a null value, which plain leaves out, so the first page is
    // asked for without one.
    return foundation::isNullOrEmpty(context) ? ZVParamValue() : ZVParamValue(*context);
}

// The exact keys given, nulls left out.
ZVParamsPtr plain(const ZVParams& keys) {
    auto params = std::make_shared<ZVParams>();
    for (const auto& [key, value] : keys)
        if (!value.isNull()) params->emplace(key, value);
    return params;
}

void sendPage(ZVRequestDescription d, const Texts& texts, ZVSquareRequestOperator::Page success,
              ZVFailure failure) {
    ZVReplyMapping<PagePtr> mapping = [texts](const json& data, const json&) -> ZVMapped<PagePtr> {
        // Null data means the list is exhausted (code -2), and any other non-object data is a
        // parse fault (code -1). An object, even an empty one, becomes a page.
        if (data.is_null()) return ZVReplyEnvelope::localError(texts.noMore, -2);
        if (!data.is_object()) return ZVReplyEnvelope::localError(texts.unreadable, -1);
        return ZVSquareModel::initWithDictionary(data);
    };
    ZVRequestExecutor::send<PagePtr>(std::move(d), mapping, std::move(success), std::move(failure));
}

}  // namespace

void ZVSquareRequestOperator::getSquareListByCategory(long long category, long long size,
                                                      Text context, Page success,
                                                      ZVFailure failure) {
    // The category is part of the path; for example, 3 gives "/square/3/posts".
    ZVRequestDescription d(ZVHttpMethod::POST, "/square/" + std::to_string(category) + "/posts",
                           plain({{"size", size}, {"context", contextValue(context)}}));
    sendPage(std::move(d), kSquare, std::move(success), std::move(failure));
}

void ZVSquareRequestOperator::getChoiceListByPostType(unsigned long long type, Number uid,
                                                      Number otherUid, long long size, Text context,
                                                      Page success, ZVFailure failure) {
    ZVRequestDescription d(ZVHttpMethod::POST, "/post/choicePosts",
                           plain({{"size", size},
                                  {"context", contextValue(context)},
                                  {"type", static_cast<long long>(type)},
                                  {"uid", uid},
                                  {"otherUid", otherUid}}));
    sendPage(std::move(d), kChoice, std::move(success), std::move(failure));
}

void ZVSquareRequestOperator::getUnLockedChoiceListByPostType(unsigned long long type, Number uid,
                                                              Text token, Number otherUid,
                                                              long long size, Text context,
                                                              Page success, ZVFailure failure) {
    ZVRequestDescription d(ZVHttpMethod::POST, "/post/unlockedPosts");
    // Built when the request is sent rather than now. The lambda copies every argument, so it
    // stays valid after this call returns. size, type, uid, otherUid and token go in the first set
    // and the context in the second.
    d.buildParameters = [=]() -> std::variant<ZVParamsPtr, foundation::Error> {
        return ZVParamHelp::getParamForRequiredVariableDict({{"size", size},
                                                             {"type", static_cast<long long>(type)},
                                                             {"uid", uid},
                                                             {"otherUid", otherUid},
                                                             {"token", token}},
                                                            {{"context", contextValue(context)}},
                                                            true);
    };
    sendPage(std::move(d), kChoice, std::move(success), std::move(failure));
}
