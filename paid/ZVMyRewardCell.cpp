/*
 * Extends the reward card with the entrants' avatars along its lower right edge and moves the
 * count and end-time block under the hairline. updateCellWithRewardModel lets the base cell fill
 * the card, then keeps the joinedUsers array and clears builtFrom_ so the avatars are rebuilt.
 * layoutRow calls placeAvatars on every layout. placeAvatars asks firstShownEntrant which entrants
 * fit the card width and builds views only when that index changes. It then lays them out right to
 * left and puts the crown over the first entrant.
 */
#include "paid/ZVMyRewardCell.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "media/UIImageView+ZorCache.h"
#include "paid/ZVRewardModel.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

ZVMyRewardCell::ZVMyRewardCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ZVRewardCardCell(style, std::move(reuseIdentifier)) {}

void ZVMyRewardCell::updateCellWithRewardModel(const std::shared_ptr<ZVRewardModel>& model) {
    ZVRewardCardCell::updateCellWithRewardModel(model);
    // A null model is placed as an empty reward, which removes the previous row's avatars.
    const ZVRewardModel empty;
    placeJoinUsers(model ? *model : empty);
}

void ZVMyRewardCell::placeJoinUsers(const ZVRewardModel& reward) {
    joinedUsers_ =
        reward.joinedUsers && reward.joinedUsers->is_array() ? reward.joinedUsers : nullptr;
    // Forces a rebuild on the next placing even when the first shown index is unchanged.
    builtFrom_.reset();
    placeAvatars();
}

double ZVMyRewardCell::cardWidth() const {
    const double W = viewCard()->bounds().width();
    // Before the first layout the card has zero width, so the screen width less 20 is used
    // instead.
    return W > 0 ? W : ui::Screen::main().size().width - 20;
}

std::size_t ZVMyRewardCell::firstShownEntrant(std::size_t count, double W) {
    // The last entrant's right edge is 10 in from the card's right, each one
    // before it 8 further left; the card clips what lies left of its edge.
    const double room = W - 10;
    // No entrants or no room: count means none is shown.
    if (count == 0 || room <= 0) return count;
    const double step = kOtherSide + 8;
    // Ceil keeps a partly visible avatar; e.g. W 335 gives room 325, step 33, 10 shown, so with 30
    // entrants the first shown is 20.
    const auto others = static_cast<std::size_t>(std::ceil(room / step));
    // Every entrant fits, so all are shown from index 0.
    if (others >= count) return 0;
    return count - others;
}

void ZVMyRewardCell::buildAvatars(std::size_t from) {
    // A reused row keeps nothing of its last reward.
    for (const auto& view : viewJoinUsers_) view->removeFromSuperview();
    viewJoinUsers_.clear();
    avatars_.clear();
    crown_.reset();
    builtFrom_ = from;
    // With no entrants the old views are gone and nothing is built, but builtFrom_ is still
    // recorded.
    if (!joinedUsers_) return;
    const auto& users = *joinedUsers_;
    const auto placeholder = gfx::Image::named("headpic_defult");
    // One slot per shown entrant, filled by index rather than push order.
    avatars_.resize(users.size() - from);
    // From the last entrant to the first, as the row reads right to left.
    for (std::size_t i = users.size(); i-- > from;) {
        const double side = i == 0 ? kFirstSide : kOtherSide;
        auto avatar = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, side, side});
        avatar->setClipsToBounds(true);
        avatar->layer()->setCornerRadius(side / 2);
        // A missing avatarUrl gives an empty URL, leaving the placeholder.
        const auto url = foundation::Value(users[i])["avatarUrl"].string();
        zor_setImageWithURLKeepingPlaceholder(avatar, url.value_or(""), placeholder);
        viewCard()->addSubview(avatar);
        if (i == 0) {
            crown_ = std::make_shared<ui::ImageView>(gfx::Image::named("reward_crown"));
            viewCard()->addSubview(crown_);
            // The crown goes into viewJoinUsers_ just before its avatar.
            viewJoinUsers_.push_back(crown_);
        }
        viewJoinUsers_.push_back(avatar);
        avatars_[i - from] = avatar;
    }
}

void ZVMyRewardCell::placeAvatars() {
    // Only the entrants the card's width can show get a view (and a picture
    // request): a reward may have thousands.
    const double W = cardWidth();
    const std::size_t count = joinedUsers_ ? joinedUsers_->size() : 0;
    const std::size_t from = firstShownEntrant(count, W);
    // Views and image requests are made again only when the first shown index moves.
    if (builtFrom_ != from) buildAvatars(from);
    const auto card = viewCard()->bounds();
    double right = W - 10;
    for (std::size_t i = avatars_.size(); i-- > 0;) {
        auto& avatar = *avatars_[i];
        const double side = avatar.frame().size.width;
        // Each avatar's bottom sits 8 above the card's bottom; with W 335 the last starts at x 300
        // and the next ends at 292.
        avatar.setFrame({right - side, card.height() - 8 - side, side, side});
        right = avatar.frame().minX() - 8;
    }
    if (crown_ && !avatars_.empty()) {
        const auto first = avatars_.front()->frame();
        const auto size = crown_->image() ? crown_->image()->size() : gfx::Size{};
        // The crown's right edge lines up with the first avatar's, 5 points above its top.
        crown_->setFrame({first.maxX() - size.width, first.minY() - 5, size.width, size.height});
    }
}

void ZVMyRewardCell::layoutRow() {
    auto& people = *imageViewPeople();
    const auto peopleSize = people.frame().size;
    // Half a point below the hairline plus 8 points of gap, 10 in from the left.
    people.setFrame({10, kHairlineY + 0.5 + 8, peopleSize.width, peopleSize.height});
    auto& count = *labelPostCount();
    const auto countSize = count.frame().size;
    // Three points right of the icon and centred on it vertically.
    count.setFrame({people.frame().maxX() + 3, people.frame().midY() - countSize.height / 2,
                    countSize.width, countSize.height});
    auto& clock = *imageViewTime();
    const auto clockSize = clock.frame().size;
    // Six points below the people icon.
    clock.setFrame({10, people.frame().maxY() + 6, clockSize.width, clockSize.height});
    auto& endTime = *labelEndTime();
    const auto endSize = endTime.frame().size;
    endTime.setFrame({clock.frame().maxX() + 3, clock.frame().midY() - endSize.height / 2,
                      endSize.width, endSize.height});
    // The card width may have changed since the last layout, so the avatars are placed again.
    placeAvatars();
}
