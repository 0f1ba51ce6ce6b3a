#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "net/ZVParams.h"
#include "net/ZVRequestExecutor.h"

class ZVGiftModel;
class ZVGiftSendModel;

extern const char* const kZVGiftListPath;         // "/api/gifts"
extern const char* const kZVGiftSendPath;         // "/giftDonation"
extern const char* const kZVGiftSendHistoryPath;  // "/giftDonation/list"
extern const char* const kZVIapVerifyPath;        // "/iapVerify"

// The gift API and the server's check of purchase receipts. Replies never
// sign the user out and transport failures raise no analytics event. Every
// callback, argument failures included, runs on the main queue.
class ZVGiftRequesOperator {
  public:
    using Failure = ZVFailure;
    using GiftList = std::vector<std::shared_ptr<ZVGiftModel>>;
    using GiftSendList = std::vector<std::shared_ptr<ZVGiftSendModel>>;
    // Has more, the cursor for the next page (null when the reply has none),
    // the page in server order.
    using HistoryPage = std::function<void(bool, ZVParamValue, GiftSendList)>;

    // The argument failure: "参数不能为空(-1)", code -1.
    static foundation::Error argumentError();

    // Unsigned GET with no parameters at all.
    static void getGiftListSuccess(std::function<void(GiftList)> success, Failure failure);
    // eventId may be null: then "relatedId" is left out. num must be above 0.
    static void sendGiftFromUid(ZVParamValue uid, ZVParamValue token, ZVParamValue toUid,
                                ZVParamValue eventId, ZVParamValue giftId, long long num,
                                std::function<void()> success, Failure failure);
    // context: the previous page's cursor, null for the first page.
    static void getGiftSendHistory(ZVParamValue uid, ZVParamValue token, ZVParamValue eventId,
                                   long long size, ZVParamValue context, HistoryPage success,
                                   Failure failure);
    // receipt: the Base64 text of the whole application receipt.
    static void iapVerifyFromUid(ZVParamValue uid, ZVParamValue token, ZVParamValue productId,
                                 ZVParamValue transId, ZVParamValue receipt,
                                 std::function<void()> success, Failure failure);
};
