/*
 * Builds JSON for rewards, their entries and paged lists, and pins the process time zone for
 * reward screen tests. The constructor saves any existing TZ before forcing the fixed zone, and
 * the destructor puts that value back or removes TZ when none was set.
 */
#include "tests/paid/RewardTestSupport.h"

namespace paidtest {

json rewardJson(long long id, const json& extra) {
    json reward = {{"id", id},
                   {"uid", 5},
                   {"nickName", "阿杰"},
                   {"avatarUrl", ""},
                   {"title", "最美日落"},
                   {"description", "拍一段日落，越美越好"},
                   {"money", 10},
                   {"status", 1},
                   {"endTime", 1900000019999LL},
                   {"joinedCount", 3}};
    // `update` overwrites matching keys and adds new ones. `rewardJson(4, {{"status", 2}})` keeps
    // money 10 but sends status 2.
    reward.update(extra);
    return reward;
}

std::string pageReply(const std::vector<json>& list, bool hasMore,
                      const std::optional<std::string>& context) {
    json data = {{"list", list}, {"hasMore", hasMore}};
    // Without a context the key is left out entirely rather than sent as null.
    if (context) data["context"] = *context;
    return okReply(data);
}

json entryJson(long long id) {
    // Fields derived from id keep entries distinct. `entryJson(3)` gives channelId 73, votedCount
    // 3 and content "日落 3".
    return {{"postId", id},         {"type", 1},      {"uid", 9},
            {"channelId", 70 + id}, {"coverUrl", ""}, {"content", "日落 " + std::to_string(id)},
            {"votedCount", id},     {"rewardId", 31}, {"nickName", "小鱼"}};
}

RewardScreenTest::RewardScreenTest() {
    // An unset TZ leaves savedZone_ empty, so the destructor knows to unset it rather than restore
    // a value.
    if (const char* zone = std::getenv("TZ")) savedZone_ = zone;
    setenv("TZ", "Asia/Shanghai", 1);
}

RewardScreenTest::~RewardScreenTest() {
    if (savedZone_)
        setenv("TZ", savedZone_->c_str(), 1);
    else
        unsetenv("TZ");
}

}  // namespace paidtest
