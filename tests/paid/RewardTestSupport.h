#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/paid/PaidScreenTest.h"

namespace paidtest {

// A reward of user 5 as the server sends it; extra keys replace the defaults.
json rewardJson(long long id, const json& extra = json::object());
// One page of rewards or of entries.
std::string pageReply(const std::vector<json>& list, bool hasMore,
                      const std::optional<std::string>& context = std::nullopt);
// An entry of a reward: a video post in channel 70 + id.
json entryJson(long long id);

// The reward screens with the device in one time zone, so end times read the same anywhere.
class RewardScreenTest : public PaidScreenTest {
  protected:
    RewardScreenTest();
    ~RewardScreenTest() override;

  private:
    std::optional<std::string> savedZone_;
};

}  // namespace paidtest
