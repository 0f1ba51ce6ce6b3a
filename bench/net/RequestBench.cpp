// Building and signing a typical parameter set, and reading a typical reply
// through the reply handler into the records it carries: the per-request work
// of the client besides the transfer itself.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "account/AccountModel.h"
#include "account/UserInfo.h"
#include "net/ZVParamHelp.h"
#include "net/ZVRequestExecutor.h"

namespace {

// Every iteration builds the set from the same literals, so each timed step repeats identical
// work: four required entries, one extra entry and the trailing flag passed as it stands.
void BM_BuildAndSignParams(benchmark::State& state) {
    for (auto _ : state) {
        auto params = ZVParamHelp::getParamForRequiredVariableDict(
            {{"uid", 10001},
             {"token", "3f2a9c1e5b7d4f60a8b2c4e6d8f0a1b3"},
             {"otherUid", 20002},
             {"size", 20}},
            {{"context", "1700000000000_20"}}, true);
        // Keeps the result observable, so the optimiser cannot drop the call whose cost is being
        // measured.
        benchmark::DoNotOptimize(params);
    }
}
BENCHMARK(BM_BuildAndSignParams);

// One sign-in reply shared by the three reply benchmarks below; each handler reads fields that
// must be present here with the types it asks for, such as a string nickName and an integer
// defaultChannelId.
const char* const kReply = R"({
  "status": 0, "message": "",
  "data": {
    "accountInfo": {"uid": 10001, "dNo": 880001, "nickName": "小明", "avatarUrl":
      "http://avatar.example/a_10001.jpg?t=1700000000000", "sex": 1, "status": 1, "vip": 0,
      "city": "杭州", "province": "浙江", "sign": "你好", "followersCount": 12,
      "followsCount": 3, "storiesCount": 40, "birthday": 631152000000},
    "tokenInfo": {"token": "3f2a9c1e5b7d4f60a8b2c4e6d8f0a1b3", "tokenExpireTime": 604800},
    "leancloudClientId": "5f1e2d3c4b5a69788796a5b4", "defaultChannelId": 900001
  }
})";

// Parses once before the loop, so only handleReply and the handler are timed; the gap to
// BM_ParseAndMapTypicalReply is the cost of the parse alone.
void BM_MapTypicalReply(benchmark::State& state) {
    const nlohmann::json reply = nlohmann::json::parse(kReply);
    ZVRequestDescription description;
    // Reads one nested string so the handler does some work; its last two arguments are ignored.
    ZVRequestExecutor::SuccessReplyHandler read = [](const nlohmann::json& data,
                                                     const nlohmann::json&, const ZVFailure&) {
        benchmark::DoNotOptimize(data["accountInfo"]["nickName"].get<std::string>());
    };
    for (auto _ : state) ZVRequestExecutor::handleReply(description, true, reply, read, nullptr);
}
BENCHMARK(BM_MapTypicalReply);

// Parses inside the loop, so each iteration pays for the parse as well as the handling.
void BM_ParseAndMapTypicalReply(benchmark::State& state) {
    ZVRequestDescription description;
    ZVRequestExecutor::SuccessReplyHandler read = [](const nlohmann::json& data,
                                                     const nlohmann::json&, const ZVFailure&) {
        benchmark::DoNotOptimize(data["tokenInfo"]["token"].get<std::string>());
    };
    for (auto _ : state)
        ZVRequestExecutor::handleReply(description, true, nlohmann::json::parse(kReply), read,
                                       nullptr);
}
BENCHMARK(BM_ParseAndMapTypicalReply);

// The sign-in reply into the account record and the user record, as the
// account operations and the account manager map it.
void BM_MapSignInReplyToRecords(benchmark::State& state) {
    ZVRequestDescription description;
    // Builds both records in every iteration: the fuller mapping cost, beside the single field
    // read of the two benchmarks above.
    ZVRequestExecutor::SuccessReplyHandler map = [](const nlohmann::json& data,
                                                    const nlohmann::json&, const ZVFailure&) {
        auto account = AccountModel::initWithDictionary(data["accountInfo"]);
        account->setTokenInfo(data["tokenInfo"]);
        account->leancloudClientId = data["leancloudClientId"].get<std::string>();
        account->defaultChannelId = data["defaultChannelId"].get<long long>();
        // Made last, after the token and both ids are set on the account record it is built from.
        UserInfo info(*account);
        benchmark::DoNotOptimize(info.nickName);
    };
    for (auto _ : state)
        ZVRequestExecutor::handleReply(description, true, nlohmann::json::parse(kReply), map,
                                       nullptr);
}
BENCHMARK(BM_MapSignInReplyToRecords);

}  // namespace
