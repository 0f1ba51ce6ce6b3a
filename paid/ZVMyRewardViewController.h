#pragma once

#include "paid/ZVRewardPagingViewController.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// "我发起的悬赏": the rewards the signed-in user published, each card with
// its entrants' avatars, paged by 20; an empty first page shows a picture and
// a line inviting a first reward.
class ZVMyRewardViewController : public ZVRewardPagingViewController {
  public:
    // The user is the one signed in now (0 when none), read once here.
    ZVMyRewardViewController();

    void viewDidLoad() override;

    long long uid() const { return uid_; }
    // None before the view loads.
    const std::shared_ptr<ui::ImageView>& imageViewNull() const { return imageViewNull_; }
    const std::shared_ptr<ui::Label>& labelNull() const { return labelNull_; }

  protected:
    ZVParamValue listUid() const override { return uid_; }
    void registerRows(ui::TableView& tableView) override;
    void tableBuilt() override;
    void firstPageApplied() override;

  private:
    long long uid_;
    std::shared_ptr<ui::ImageView> imageViewNull_;
    std::shared_ptr<ui::Label> labelNull_;
};
