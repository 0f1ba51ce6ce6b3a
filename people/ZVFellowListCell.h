/*
 * Declares the follow-list row, which keeps the ids of the last record it showed so its owner can
 * read them back.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class UserRecommendServerModel;
class ZVAvatarView;

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A row of the follow and follower lists: avatar, nickname and, for a user
// whose authentication passed, the authentication mark after the name.
class ZVFellowListCell : public ui::TableViewCell {
  public:
    // Used by the list for every row height and by the cell for the avatar's first position.
    static constexpr double kRowHeight = 68;

    // The style argument is ignored; the cell is always built with the default style.
    explicit ZVFellowListCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                              std::string reuseIdentifier = {});

    void updateCellByUserRecommendServerModel(
        const std::shared_ptr<UserRecommendServerModel>& model);

    const std::shared_ptr<ZVAvatarView>& imageViewHead() const { return imageViewHead_; }
    const std::shared_ptr<ui::Label>& labelNickname() const { return labelNickname_; }
    const std::shared_ptr<ui::ImageView>& imageViewAuth() const { return imageViewAuth_; }
    // uid, relationship and sex read 0 until an update, or when the record lacks them.
    std::int64_t uid() const { return uid_; }
    std::int64_t relationship() const { return relationship_; }
    std::int64_t sex() const { return sex_; }

    void layoutSubviews() override;

  private:
    std::shared_ptr<ZVAvatarView> imageViewHead_;
    std::shared_ptr<ui::Label> labelNickname_;
    std::shared_ptr<ui::ImageView> imageViewAuth_;
    std::int64_t uid_ = 0;
    std::int64_t relationship_ = 0;
    std::int64_t sex_ = 0;
};
