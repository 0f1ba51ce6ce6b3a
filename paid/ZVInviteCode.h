#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/AccountModel.h"

// One batch of invite codes created in one go.
class ZVInviteCodeBatch {
  public:
    ZVNumberField cid;  // "id"
    ZVNumberField uid;
    ZVNumberField batchId;
    ZVNumberField codeType;
    ZVNumberField num;
    ZVNumberField createTime;

    static std::shared_ptr<ZVInviteCodeBatch> initWithDictionary(const nlohmann::json& dictionary);
};

// One invite code that a user enters to join a membership.
class ZVInviteCode {
  public:
    ZVNumberField cid;  // "id"
    ZVNumberField uid;
    ZVNumberField batchId;
    ZVNumberField codeType;
    ZVTextField code;
    ZVNumberField status;
    ZVNumberField createTime;
    ZVNumberField lastUpdateTime;

    static std::shared_ptr<ZVInviteCode> initWithDictionary(const nlohmann::json& dictionary);
};

// One page of batches; JSON null elements of "batches" are left out.
class ZVInviteCodeBatchList {
  public:
    ZVTextField context;
    std::optional<bool> hasMore;
    std::vector<std::shared_ptr<ZVInviteCodeBatch>> inviteCodeBatchList;

    static std::shared_ptr<ZVInviteCodeBatchList> initWithDictionary(
        const nlohmann::json& dictionary);
};
