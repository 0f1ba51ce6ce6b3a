#include "paid/ZVMyRewardCell.h"

#include <nlohmann/json.hpp>

#include "media/UIImageView+ZorCache.h"
#include "paid/ZVRewardModel.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

ZVMyRewardCell::ZVMyRewardCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ZVRewardCardCell(style, std::move(reuseIdentifier)) {}

void ZVMyRewardCell::updateCellWithRewardModel(const std::shared_ptr<ZVRewardModel>& model) {
    ZVRewardCardCell::updateCellWithRewardModel(model);
    const ZVRewardModel empty;
    placeJoinUsers(model ? *model : empty);
}

void ZVMyRewardCell::placeJoinUsers(const ZVRewardModel& reward) {
    // A reused row keeps nothing of its last reward.
    for (const auto& view : viewJoinUsers_) view->removeFromSuperview();
    viewJoinUsers_.clear();
    avatars_.clear();
    crown_.reset();
    const auto& users = reward.joinedUsers;
    if (!users || !users->is_array()) return;
    const auto placeholder = gfx::Image::named("headpic_defult");
    avatars_.resize(users->size());
    // From the last entrant to the first, as the row reads right to left.
    for (std::size_t i = users->size(); i-- > 0;) {
        const double side = i == 0 ? kFirstSide : kOtherSide;
        auto avatar = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, side, side});
        avatar->setClipsToBounds(true);
        avatar->layer()->setCornerRadius(side / 2);
        const auto url = foundation::Value((*users)[i])["avatarUrl"].string();
        zor_setImageWithURLKeepingPlaceholder(avatar, url.value_or(""), placeholder);
        viewCard()->addSubview(avatar);
        if (i == 0) {
            crown_ = std::make_shared<ui::ImageView>(gfx::Image::named("reward_crown"));
            viewCard()->addSubview(crown_);
            viewJoinUsers_.push_back(crown_);
        }
        viewJoinUsers_.push_back(avatar);
        avatars_[i] = avatar;
    }
    placeAvatars();
}

void ZVMyRewardCell::placeAvatars() {
    const auto card = viewCard()->bounds();
    double right = card.width() - 10;
    for (std::size_t i = avatars_.size(); i-- > 0;) {
        auto& avatar = *avatars_[i];
        const double side = avatar.frame().size.width;
        avatar.setFrame({right - side, card.height() - 8 - side, side, side});
        right = avatar.frame().minX() - 8;
    }
    if (crown_ && !avatars_.empty()) {
        const auto first = avatars_.front()->frame();
        const auto size = crown_->image() ? crown_->image()->size() : gfx::Size{};
        crown_->setFrame({first.maxX() - size.width, first.minY() - 5, size.width, size.height});
    }
}

void ZVMyRewardCell::layoutRow() {
    auto& people = *imageViewPeople();
    const auto peopleSize = people.frame().size;
    people.setFrame({10, kHairlineY + 0.5 + 8, peopleSize.width, peopleSize.height});
    auto& count = *labelPostCount();
    const auto countSize = count.frame().size;
    count.setFrame({people.frame().maxX() + 3, people.frame().midY() - countSize.height / 2,
                    countSize.width, countSize.height});
    auto& clock = *imageViewTime();
    const auto clockSize = clock.frame().size;
    clock.setFrame({10, people.frame().maxY() + 6, clockSize.width, clockSize.height});
    auto& endTime = *labelEndTime();
    const auto endSize = endTime.frame().size;
    endTime.setFrame({clock.frame().maxX() + 3, clock.frame().midY() - endSize.height / 2,
                      endSize.width, endSize.height});
    placeAvatars();
}
