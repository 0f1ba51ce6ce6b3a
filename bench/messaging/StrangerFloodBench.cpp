// A flood of recommended calls: the server answers the query for one call
// with 100,000 of them (an 11 MB reply). Measured from the query to the
// records on the main queue: the transfer, the parse and the reading of every
// record, all off the main thread but the hand-over. Aim: under two seconds
// (1.2 s on a busy eight-core machine), so a faulty server delays the next
// call rather than the app.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "messaging/ZVMessageModel.h"
#include "messaging/ZVMessageRequestOperator.h"
#include "platform/foundation/RunLoop.h"

namespace {

constexpr int kCalls = 100000;

// The reply as the server sends it: recommended calls from strangers.
std::string floodReply() {
    nlohmann::json calls = nlohmann::json::array();
    for (int i = 0; i < kCalls; ++i) {
        calls.push_back({{"msgId", "r" + std::to_string(i)},
                         {"msgType", 5},
                         {"senderUid", 77},
                         {"senderNickname", "用户77"},
                         {"content", "你好"},
                         {"createTime", 1000 + i}});
    }
    return nlohmann::json{{"status", 0}, {"message", ""}, {"data", calls}}.dump();
}

// The API host on the loopback address, answering every query with the flood.
class FloodServer {
  public:
    FloodServer() : reply_(floodReply()) {
        server_.Post("/recommendCall/list", [this](const httplib::Request&, httplib::Response& r) {
            r.set_content(reply_, "application/json");
        });
        // Bound and listening here: a query sent before the thread accepts waits in the backlog.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~FloodServer() {
        server_.stop();
        thread_.join();
    }
    std::string hostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }
    std::size_t replySize() const { return reply_.size(); }

  private:
    std::string reply_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

void BM_FloodOfRecommendedCalls(benchmark::State& state) {
    FloodServer server;
    std::string home = (std::filesystem::temp_directory_path() / "zorvel-bench-XXXXXX").string();
    if (!mkdtemp(home.data())) home = std::filesystem::temp_directory_path().string();
    setenv("ZORVEL_HOME", home.c_str(), 1);
    setenv("ZORVEL_API_HOST", server.hostAndPort().c_str(), 1);
    auto& loop = foundation::RunLoop::main();
    loop.bindToCurrentThread();

    std::size_t received = 0;
    for (auto _ : state) {
        bool answered = false;
        ZVMessageRequestOperator::queryRandomRecommendCall(
            QueryRandomRecommendCallParams(7, 1, "tok"),
            [&](ZVMessageRequestOperator::List<ZVMessageModel> models) {
                received = models.size();
                answered = true;
            },
            [&](const foundation::Error& e) {
                state.SkipWithError(e.localizedDescription().c_str());
                answered = true;
            });
        if (!loop.runUntil([&] { return answered; }, 60)) {
            state.SkipWithError("no answer within 60 s");
            break;
        }
    }
    state.counters["records"] = static_cast<double>(received);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * server.replySize()));
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_FloodOfRecommendedCalls)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
