/*
 * Builds one reply text of 50 posts with nlohmann::json and times two things on it: parsing alone,
 * and parsing followed by kind-checked reads of a few fields per post. Each benchmark makes the
 * reply once, before its timed loop, so only parsing and reading are measured. Both parse with
 * exceptions turned off, so a malformed text yields a discarded value instead of throwing. The
 * read benchmark reaches into the reply step by step through the data object, its list and each
 * post, and skips any level that is missing or has the wrong kind.
 */
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

// A page of 50 posts as the API server sends it: the envelope, then records
// with texts, URLs, counts and a nested user.
static std::string makePostListReply() {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < 50; ++i) {
        list.push_back({
            {"postId", 880000 + i},
            {"channelId", std::to_string(5000 + i % 7)},
            {"uid", 10001 + i},
            {"title", "第" + std::to_string(i) + "条动态"},
            {"content", "今天天气很好，我们一起去公园散步，听听鸟叫，看看花开。Post body " +
                            std::to_string(i)},
            {"coverUrl", "http://img.zorvel.test/cover/" + std::to_string(i) + ".jpg"},
            {"resourceUrl", "http://video.zorvel.test/v/" + std::to_string(i) + ".mp4"},
            {"resourceType", i % 3},
            {"resourceDuration", 15.5 + i},
            {"createTime", 1'700'000'000'000LL + i * 60'000},
            {"likedCount", i * 3},
            {"replysCount", std::to_string(i)},
            {"hasLiked", i % 2 == 0},
            {"tags", {"生活", "旅行"}},
            {"user",
             {{"uid", 10001 + i},
              {"nickname", "用户" + std::to_string(i)},
              {"avatar", "http://img.zorvel.test/a/" + std::to_string(i) + ".jpg"},
              {"gender", i % 2}}},
            {"location", nullptr},
        });
    }
    // The envelope wraps the list together with the paging fields hasMore and context, so a reader
    // must go through data and then list to reach the posts.
    nlohmann::json reply = {
        {"status", 0},
        {"message", ""},
        {"data", {{"list", list}, {"hasMore", true}, {"context", "c-50-abcdef"}}},
    };
    return reply.dump();
}

static void BM_ParsePostListReply(benchmark::State& state) {
    const std::string text = makePostListReply();
    for (auto _ : state) {
        // With allow_exceptions set to false, bad input gives a discarded value and no exception,
        // so the loop never has to catch.
        auto reply = nlohmann::json::parse(text, nullptr, false);
        benchmark::DoNotOptimize(reply);
    }
    // Bytes processed is the reply length times the number of iterations, which makes the result a
    // parse throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParsePostListReply);

// Parsing plus the reads a record mapper makes, each checking the value's kind.
static void BM_ParseAndReadPostListReply(benchmark::State& state) {
    const std::string text = makePostListReply();
    for (auto _ : state) {
        const auto reply = nlohmann::json::parse(text, nullptr, false);
        std::int64_t sum = 0;
        std::size_t chars = 0;
        // find() plus a kind check at every level means a missing key or a value of the wrong type
        // is skipped instead of throwing the way at() or get() would.
        const auto data = reply.find("data");
        if (data != reply.end() && data->is_object()) {
            const auto list = data->find("list");
            if (list != data->end() && list->is_array()) {
                for (const auto& post : *list) {
                    if (!post.is_object()) continue;
                    // Only these four keys are summed; replysCount is stored as a string in this
                    // reply, so it would fail the is_number check.
                    for (const char* key : {"postId", "uid", "createTime", "likedCount"}) {
                        auto v = post.find(key);
                        if (v != post.end() && v->is_number()) sum += v->get<std::int64_t>();
                    }
                    // chars adds std::string sizes, which are UTF-8 byte counts, so a Chinese
                    // title counts 3 per character.
                    for (const char* key : {"title", "content", "coverUrl", "resourceUrl"}) {
                        auto v = post.find(key);
                        if (v != post.end() && v->is_string())
                            chars += v->get_ref<const std::string&>().size();
                    }
                    auto user = post.find("user");
                    if (user != post.end() && user->is_object()) {
                        auto nick = user->find("nickname");
                        if (nick != user->end() && nick->is_string())
                            chars += nick->get_ref<const std::string&>().size();
                    }
                }
            }
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
    }
    // The count of 50 items per iteration matches the fixed page size in makePostListReply; it is
    // not read from the parsed reply.
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_ParseAndReadPostListReply);
