/*
 * Turns a reward model into the card texts, and lays out the parts that the list cells and the
 * detail header share. The layout works on references to views the caller owns. Each layout
 * function sets frames from the card width and the offsets passed in, so it can run on every
 * layout pass.
 */
#include "paid/ZVRewardCardParts.h"

#include <algorithm>

#include "paid/ZVRewardModel.h"
#include "platform/foundation/Date.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/ZVAvatarView.h"

namespace {

constexpr double kAvatar = 35;

gfx::Size imageSize(const ui::ImageView& view) {
    return view.image() ? view.image()->size() : gfx::Size{};
}

}  // namespace

std::string rewardEndTimeText(const ZVRewardModel& reward) {
    if (!reward.isOpen()) return "结束时间：已结束";
    // The milliseconds are cut off before formatting, never rounded.
    const long long seconds = reward.endTime.value_or(0) / 1000;
    return foundation::DateFormatter("结束时间：yyyy-MM-dd HH:mm", "zh_CN")
        .string(foundation::Date(static_cast<double>(seconds)));
}

std::string rewardCornerImageName(const ZVRewardModel& reward) {
    return reward.isOpen() ? "reward_corner" : "reward_corner_grey";
}

std::string rewardJoinedText(const ZVRewardModel& reward) {
    // The word and the count are separated by two spaces; without a count only the word and the
    // spaces remain.
    return "参与  " + (reward.joinedCount ? std::to_string(*reward.joinedCount) : std::string());
}

std::string rewardMoneyText(const ZVRewardModel& reward) {
    return reward.moneyText.value_or(std::string());
}

void layoutRewardPrize(const ZVRewardPrizeParts& parts, double W, double titleRightInset) {
    const auto corner = imageSize(parts.corner);
    parts.corner.setFrame({W - corner.width, 0, corner.width, corner.height});
    const auto money = parts.money.sizeThatFits({0, 0});
    // The prize's right edge is 28 in from the card's right. E.g. at width 300 a 40-wide prize
    // spans 232 to 272, and the unit starts at 272.
    parts.money.setFrame({W - 28 - money.width, 21, money.width, money.height});
    const auto unit = parts.unit.sizeThatFits({0, 0});
    parts.unit.setFrame(
        {W - 28, parts.money.frame().maxY() - 5 - unit.height, unit.width, unit.height});
    // The title wraps in the width left after the right inset and the 10-point left margin, never
    // below 0; e.g. 300 - 120 - 10 = 170.
    const double width = std::max(0.0, W - titleRightInset - 10);
    // An empty title is given height 0 rather than measured.
    const double height =
        parts.title.text().empty() ? 0 : parts.title.sizeThatFits({width, 0}).height;
    parts.title.setFrame({10, parts.money.frame().minY() + 4, width, height});
}

void layoutRewardPublisher(const ZVRewardPublisherParts& parts, double W, double top,
                           double minCountWidth) {
    const gfx::Rect avatar{10, top, kAvatar, kAvatar};
    parts.avatar.setFrame(avatar);
    const double textLeft = avatar.maxX() + 10;
    const auto nick = parts.nickName.sizeThatFits({0, 0});
    parts.nickName.setFrame({textLeft, avatar.minY(),
                             std::min(nick.width, std::max(0.0, W - textLeft - 10)), nick.height});
    const auto clock = imageSize(parts.clock);
    parts.clock.setFrame({textLeft, avatar.maxY() - clock.height, clock.width, clock.height});
    // The clock's vertical centre is the line on which the end time and the entry count are
    // centred.
    const double line = parts.clock.frame().midY();
    const auto endTime = parts.endTime.sizeThatFits({0, 0});
    parts.endTime.setFrame(
        {parts.clock.frame().maxX() + 3, line - endTime.height / 2, endTime.width, endTime.height});
    const auto count = parts.count.sizeThatFits({0, 0});
    // The count is at least minCountWidth wide, so short counts still reserve that room against
    // the right edge.
    const double countWidth = std::max(minCountWidth, count.width);
    parts.count.setFrame({W - countWidth, line - count.height / 2, countWidth, count.height});
    const auto people = imageSize(parts.people);
    // The people mark sits 3 left of the count, with its bottom on the avatar's bottom.
    parts.people.setFrame({parts.count.frame().minX() - 3 - people.width,
                           avatar.maxY() - people.height, people.width, people.height});
}
