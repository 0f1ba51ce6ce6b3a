/*
 * Builds the profile row of follow and follower counts: four centred labels in two columns, each
 * posting its column's notification when tapped. updateUserInfo sets the counts, and
 * layoutSubviews spaces the columns evenly.
 */
#include "people/ZVProfileRelationTableViewCell.h"

#include <algorithm>

#include "account/UserInfo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"

namespace {

// Fits the label to its text at creation; the tap posts the given notification name with nothing
// attached.
std::shared_ptr<ui::Label> touchableLabel(const std::string& text, const char* notification) {
    auto label = std::make_shared<ui::Label>();
    label->setTextColor(colorWithHexColorString("4D4D4E", 1));
    label->setFont(gfx::Font::systemFont(15));
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setText(text);
    label->sizeToFit();
    label->setUserInteractionEnabled(true);
    label->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        ui::GestureRecognizer::Action([notification](ui::GestureRecognizer&) {
            foundation::NotificationCenter::defaultCenter().post(notification);
        })));
    return label;
}

}  // namespace

ZVProfileRelationTableViewCell::ZVProfileRelationTableViewCell(ui::TableViewCellStyle,
                                                               std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    labelIdolCount_ = touchableLabel("", kFollowsNotification);
    labelIdolInfo_ = touchableLabel("偶像", kFollowsNotification);
    labelFanCount_ = touchableLabel("", kFansNotification);
    labelFanInfo_ = touchableLabel("粉丝", kFansNotification);
    for (const auto& label : {labelIdolCount_, labelIdolInfo_, labelFanCount_, labelFanInfo_})
        contentView()->addSubview(label);
}

void ZVProfileRelationTableViewCell::updateUserInfo(const std::shared_ptr<UserInfo>& userInfo) {
    // A missing user or a missing count shows 0.
    labelFanCount_->setText(std::to_string(userInfo ? userInfo->followersCount.value_or(0) : 0));
    labelIdolCount_->setText(std::to_string(userInfo ? userInfo->followsCount.value_or(0) : 0));
    setNeedsLayout();
}

void ZVProfileRelationTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // Every column takes the widest label's natural width, and the three gaps (before, between and
    // after the columns) are equal: 320 wide with w 30 gives g = 260 / 3 ≈ 86.7, so the columns
    // sit at x 86.7 and 203.3.
    double w = 0;
    for (const auto& label : {labelIdolCount_, labelIdolInfo_, labelFanCount_, labelFanInfo_})
        w = std::max(w, label->sizeThatFits({0, 0}).width);
    const double g = (contentView()->bounds().width() - 2 * w) / 3;
    // The counts sit on the line at y 6 and the captions at y 24, both 15 high.
    labelIdolCount_->setFrame({g, 6, w, 15});
    labelFanCount_->setFrame({w + 2 * g, 6, w, 15});
    labelIdolInfo_->setFrame({g, 24, w, 15});
    labelFanInfo_->setFrame({w + 2 * g, 24, w, 15});
}
