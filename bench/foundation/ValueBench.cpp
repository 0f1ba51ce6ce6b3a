#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>

#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Value.h"

namespace {

// A page of a list reply as the server sends it: 50 records with numbers,
// numeric texts, nulls and nested objects.
std::string listReply() {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < 50; ++i) {
        list.push_back(
            {{"uid", 10000 + i},
             {"nickName", "用户" + std::to_string(i)},
             {"vip", i % 3 == 0 ? nlohmann::json("1") : nlohmann::json(0)},
             {"likedCount", std::to_string(i * 7)},
             {"avatarUrl", nullptr},
             {"birthday", 631152000000LL + i},
             {"score", 0.1 * i},
             {"membershipInfo", {{"memberNo", "M" + std::to_string(i)}, {"status", 1}}}});
    }
    return nlohmann::json{{"status", 0},
                          {"message", ""},
                          {"data", {{"list", list}, {"hasMore", true}, {"context", "abc"}}}}
        .dump();
}

}  // namespace

// Parsing a reply and reading every field with the conversion rules: the work
// each list screen does per page.
static void BM_ReadListReply(benchmark::State& state) {
    const std::string body = listReply();
    for (auto _ : state) {
        const auto reply = nlohmann::json::parse(body);
        foundation::Value root(reply);
        long long sum = root["status"].longLongValue();
        for (const auto& item : root["data"]["list"].elements()) {
            sum += item["uid"].longLongValue() + item["likedCount"].intValue() +
                   item["vip"].boolValue() + item["membershipInfo"]["status"].intValue();
            sum += static_cast<long long>(item["nickName"].stringValue().size());
            sum += foundation::isNullOrEmpty(item["avatarUrl"]);
            sum += static_cast<long long>(item["score"].stringValue().size());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_ReadListReply);

// Counting and cutting a long mixed text by UTF-16 units and composed characters.
static void BM_Utf16AndComposedCharacters(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "汉字abc\xF0\x9F\x98\x80 e\xCC\x81 ";
    for (auto _ : state) {
        benchmark::DoNotOptimize(foundation::utf16Length(text));
        benchmark::DoNotOptimize(foundation::utf16Prefix(text, 500));
        benchmark::DoNotOptimize(foundation::composedPrefix(text, 500));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()) * 3);
}
BENCHMARK(BM_Utf16AndComposedCharacters);

// Encoding and decoding a record the size of the signed-in user's archive.
static void BM_ArchiveRoundTrip(benchmark::State& state) {
    foundation::ArchiveObject user("UserInfo");
    for (int i = 0; i < 25; ++i) {
        user.encodeString("value " + std::to_string(i), "text" + std::to_string(i));
        user.encodeInt64(i * 1000003LL, "number" + std::to_string(i));
    }
    for (auto _ : state) {
        auto data = foundation::KeyedArchiver::archivedData(user);
        auto back = foundation::KeyedUnarchiver::unarchiveObject(data);
        benchmark::DoNotOptimize(back->decodeInt64ForKey("number7"));
    }
}
BENCHMARK(BM_ArchiveRoundTrip);
