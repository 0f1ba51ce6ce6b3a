#pragma once

#include <string>

class ZVAvatarView;
class ZVRewardModel;
namespace ui {
class ImageView;
class Label;
class View;
}  // namespace ui

// What the reward cards (list rows and the detail's header) share.

// Open rewards show their end time to the minute (from whole seconds, device
// time zone) and the bright corner; any other status reads as ended with the
// grey corner.
std::string rewardEndTimeText(const ZVRewardModel& reward);
std::string rewardCornerImageName(const ZVRewardModel& reward);
// "参与  <count>"; the prize digits without their unit. A missing number reads empty.
std::string rewardJoinedText(const ZVRewardModel& reward);
std::string rewardMoneyText(const ZVRewardModel& reward);

// The corner at the card's top right, the prize 28 in from the right and 21
// from the top with its unit after it, the title 4 below the prize's top,
// 10 in from the left and titleRightInset short of the right edge.
struct ZVRewardPrizeParts {
    ui::ImageView& corner;
    ui::Label& money;
    ui::Label& unit;
    ui::Label& title;
};
void layoutRewardPrize(const ZVRewardPrizeParts& parts, double cardWidth, double titleRightInset);
// The width the title wraps in.
double rewardTitleWidth(double cardWidth, double titleRightInset);

// The publisher's 35-point avatar 10 in from the left at top, the nickname
// beside it; the clock and the people mark on the avatar's bottom line, the
// entry count (at least minCountWidth wide) against the card's right edge.
struct ZVRewardPublisherParts {
    ZVAvatarView& avatar;
    ui::Label& nickName;
    ui::ImageView& clock;
    ui::Label& endTime;
    ui::ImageView& people;
    ui::Label& count;
};
void layoutRewardPublisher(const ZVRewardPublisherParts& parts, double cardWidth, double top,
                           double minCountWidth);
