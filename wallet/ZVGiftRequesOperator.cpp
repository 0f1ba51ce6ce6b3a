/*
 * Builds the gift requests and turns their replies into models. Each public call checks its
 * arguments first and, on a gap, reports argumentError through failArguments without sending
 * anything; otherwise it describes the request, signed for the three calls that carry a user, and
 * hands it with a reply mapping to ZVRequestExecutor. The mappings turn the reply's data into
 * ZVGiftModel or ZVGiftSendModel records through records(), or into a local error with code -2
 * when the data has the wrong shape.
 */
#include "wallet/ZVGiftRequesOperator.h"

#include <nlohmann/json.hpp>

#include "net/ZVReplyEnvelope.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Value.h"
#include "wallet/ZVGiftModel.h"
#include "wallet/ZVGiftSendModel.h"

const char* const kZVGiftListPath = "/api/gifts";
const char* const kZVGiftSendPath = "/giftDonation";
const char* const kZVGiftSendHistoryPath = "/giftDonation/list";
const char* const kZVIapVerifyPath = "/iapVerify";

namespace {

using json = nlohmann::json;

ZVRequestDescription giftDescription(ZVHttpMethod method, std::string path) {
    ZVRequestDescription d(method, std::move(path));
    // Set false for every gift request, the unsigned list included.
    d.transportEvent = false;
    return d;
}

// The three signed requests: values already checked, signed on the
// background queue where the request is prepared.
ZVRequestDescription signedPost(std::string path, ZVParams required, ZVParams optional = {}) {
    auto d = giftDescription(ZVHttpMethod::POST, std::move(path));
    d.buildParameters = ZVRequestDescription::signedParameters(
        std::move(required), ZVGiftRequesOperator::argumentError().text, std::move(optional));
    return d;
}

// A value counts as missing when it is null or empty text; a number, zero included, is never
// missing, so a uid of 0 passes.
bool missing(const ZVParamValue& value) {
    return value.isNull() || (value.isText() && value.text().empty());
}

// Callers touch the screen in their failure callback, so an argument failure
// comes on the main queue like every other answer.
void failArguments(const ZVFailure& failure) {
    // Without a failure callback an argument failure is dropped without any report.
    if (!failure) return;
    // Posted even when called on the main queue, so the failure always arrives after the call has
    // returned.
    foundation::DispatchQueue::main().async(
        [failure] { failure(ZVGiftRequesOperator::argumentError()); });
}

template <class Record>
std::vector<std::shared_ptr<Record>> records(const json& array) {
    std::vector<std::shared_ptr<Record>> out;
    // Elements that are not JSON objects are skipped and the rest keep server order, so [{...}, 3,
    // {...}] yields two records.
    for (const auto& element : foundation::Value(array).elements())
        if (element.isObject()) out.push_back(Record::initWithDictionary(*element.json()));
    return out;
}

// Keeps the cursor's own type: "a1" stays text, 42 stays an integer, 2.5 becomes a double, and
// anything else, an absent key included, becomes null, which the caller passes back to ask for the
// first page.
ZVParamValue cursor(const foundation::Value& value) {
    if (value.isString()) return *value.string();
    if (value.isInteger()) return value.longLongValue();
    if (value.isNumber()) return value.doubleValue();
    return {};
}

}  // namespace

foundation::Error ZVGiftRequesOperator::argumentError() {
    return ZVReplyEnvelope::localError("参数不能为空(-1)", -1);
}

void ZVGiftRequesOperator::getGiftListSuccess(std::function<void(GiftList)> success,
                                              Failure failure) {
    ZVReplyMapping<GiftList> mapping = [](const json& data, const json&) -> ZVMapped<GiftList> {
        // Data that is not an array, an object or null for instance, fails with code -2 instead of
        // giving an empty list.
        if (!data.is_array()) return ZVReplyEnvelope::localError("获取礼物列表，没有更多信息", -2);
        return records<ZVGiftModel>(data);
    };
    ZVRequestExecutor::send<GiftList>(giftDescription(ZVHttpMethod::GET, kZVGiftListPath), mapping,
                                      std::move(success), std::move(failure));
}

void ZVGiftRequesOperator::sendGiftFromUid(ZVParamValue uid, ZVParamValue token, ZVParamValue toUid,
                                           ZVParamValue eventId, ZVParamValue giftId, long long num,
                                           std::function<void()> success, Failure failure) {
    // eventId is not checked here: a send may go without one.
    if (missing(uid) || missing(toUid) || missing(giftId) || missing(token) || num <= 0) {
        failArguments(failure);
        return;
    }
    ZVParams required = {
        {"uid", uid}, {"receiverUid", toUid}, {"giftId", giftId}, {"num", num}, {"token", token}};
    // A null event id is an optional value that the signing leaves out.
    ZVRequestExecutor::send(
        signedPost(kZVGiftSendPath, std::move(required), {{"relatedId", eventId}}),
        std::move(success), std::move(failure));
}

void ZVGiftRequesOperator::getGiftSendHistory(ZVParamValue uid, ZVParamValue token,
                                              ZVParamValue eventId, long long size,
                                              ZVParamValue context, HistoryPage success,
                                              Failure failure) {
    if (missing(uid) || missing(eventId) || missing(token) || size <= 0) {
        failArguments(failure);
        return;
    }
    ZVParams required = {{"uid", uid}, {"relatedId", eventId}, {"token", token}, {"size", size}};
    // Only a non-null cursor is sent, so the first page goes out without "context".
    if (!context.isNull()) required["context"] = context;
    using Page = ZVMapped<bool, ZVParamValue, GiftSendList>;
    ZVReplyMapping<bool, ZVParamValue, GiftSendList> mapping = [](const json& data,
                                                                  const json&) -> Page {
        // Only null data is an error here; a page whose "list" is not an array comes back with an
        // empty list.
        if (data.is_null()) return ZVReplyEnvelope::localError("获取送礼历史，没有更多信息", -2);
        foundation::Value page(data);
        return Page(page["hasMore"].boolValue(), cursor(page["context"]),
                    records<ZVGiftSendModel>(page["list"].isArray() ? *page["list"].json()
                                                                    : json::array()));
    };
    ZVRequestExecutor::send<bool, ZVParamValue, GiftSendList>(
        signedPost(kZVGiftSendHistoryPath, std::move(required)), mapping, std::move(success),
        std::move(failure));
}

void ZVGiftRequesOperator::iapVerifyFromUid(ZVParamValue uid, ZVParamValue token,
                                            ZVParamValue productId, ZVParamValue transId,
                                            ZVParamValue receipt, std::function<void()> success,
                                            Failure failure) {
    if (missing(uid) || missing(token) || missing(productId) || missing(transId) ||
        missing(receipt)) {
        failArguments(failure);
        return;
    }
    ZVRequestExecutor::send(signedPost(kZVIapVerifyPath, {{"uid", uid},
                                                          {"token", token},
                                                          {"packageId", productId},
                                                          {"transId", transId},
                                                          {"receipt", receipt}}),
                            std::move(success), std::move(failure));
}
