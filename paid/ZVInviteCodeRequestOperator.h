#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/ZVParams.h"
#include "net/ZVRequestExecutor.h"

class ZVInviteCode;
class ZVInviteCodeBatch;
class ZVInviteCodeBatchList;

// Invite codes on the API server. Every call returns at once; replies reach
// the callbacks (either may be empty) on the main queue. A transport failure
// raises no analytics event here.
class ZVInviteCodeRequestOperator {
  public:
    using CodeList = std::vector<std::shared_ptr<ZVInviteCode>>;

    static void createInviteCodesForType(
        unsigned long codeType, ZVParamValue num,
        std::function<void(std::shared_ptr<ZVInviteCodeBatch>)> success, ZVFailure failure);
    // success(member number, owner's nickname), either none when absent.
    static void joinByInviteCodes(
        ZVParamValue code, ZVParamValue otherUid,
        std::function<void(std::optional<long long>, std::optional<std::string>)> success,
        ZVFailure failure);
    static void getInviteCodeBatchsWithSize(
        long long size, ZVParamValue context,
        std::function<void(std::shared_ptr<ZVInviteCodeBatchList>)> success, ZVFailure failure);
    static void getInviteCodeListForBatchId(long batchId, std::function<void(CodeList)> success,
                                            ZVFailure failure);
    // Unsigned GET with the code (escaped) in the path and the client's own
    // time-out.
    static void getInviteCodeByCode(const std::string& code,
                                    std::function<void(std::shared_ptr<ZVInviteCode>)> success,
                                    ZVFailure failure);
};
