#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class UserInfo;
namespace ui {
class Label;
}

// The profile screen's counts row: follows ("偶像") and fans ("粉丝"). A tap
// on the follows posts "profileGetFellowList", on the fans
// "profileGetFellowerList".
class ZVProfileRelationTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kFollowsNotification = "profileGetFellowList";
    static constexpr const char* kFansNotification = "profileGetFellowerList";

    explicit ZVProfileRelationTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = {});

    // Counts as plain integers, 0 for a missing record or value.
    void updateUserInfo(const std::shared_ptr<UserInfo>& userInfo);

    const std::shared_ptr<ui::Label>& labelIdolCount() const { return labelIdolCount_; }
    const std::shared_ptr<ui::Label>& labelFanCount() const { return labelFanCount_; }
    const std::shared_ptr<ui::Label>& labelIdolInfo() const { return labelIdolInfo_; }
    const std::shared_ptr<ui::Label>& labelFanInfo() const { return labelFanInfo_; }

    void layoutSubviews() override;

  private:
    std::shared_ptr<ui::Label> labelIdolCount_;
    std::shared_ptr<ui::Label> labelFanCount_;
    std::shared_ptr<ui::Label> labelIdolInfo_;
    std::shared_ptr<ui::Label> labelFanInfo_;
};
