#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/ZVParams.h"
#include "net/ZVRequestExecutor.h"

class ZVRewardListModel;
class ZVRewardModel;
class ZVRewardPostModel;

// Rewards on the API server. Reads are unsigned; publish and vote are signed
// and check their arguments on the worker queue. No reply here ends the
// sign-in. Replies reach the callbacks (either may be empty) on the main queue.
class ZVRewardRequestOperator {
  public:
    // uid none: every reward; otherwise the rewards that user published.
    static void getRewardListByUid(ZVParamValue uid, long long size,
                                   std::optional<std::string> context,
                                   std::function<void(std::shared_ptr<ZVRewardListModel>)> success,
                                   ZVFailure failure);
    static void getRewardPostsById(ZVParamValue rewardId, long long size,
                                   std::optional<std::string> context,
                                   std::function<void(std::shared_ptr<ZVRewardPostModel>)> success,
                                   ZVFailure failure);
    static void getRewardDetailById(
        ZVParamValue rewardId, long long size, std::optional<std::string> context,
        std::function<void(std::shared_ptr<ZVRewardModel>, std::shared_ptr<ZVRewardPostModel>)>
            success,
        ZVFailure failure);
    // success receives the reply's "data" as it came (the new reward's id).
    static void publishRewardByUid(ZVParamValue uid, ZVParamValue token, ZVParamValue title,
                                   ZVParamValue description, ZVParamValue money,
                                   std::function<void(const nlohmann::json&)> success,
                                   ZVFailure failure);
    static void voteRewardByUid(ZVParamValue uid, ZVParamValue token, ZVParamValue rewardId,
                                ZVParamValue postId, std::function<void()> success,
                                ZVFailure failure);
};
