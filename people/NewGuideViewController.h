#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "platform/foundation/Error.h"
#include "platform/ui/CollectionView.h"

class AccountModel;
namespace ui {
class Button;
class View;
}  // namespace ui

// The one-page guide that offers a new user a grid of recommended users to
// follow; presented in a navigation controller after a finished call. Every
// user starts selected. "完成  " follows the selected users, "一键全部关注"
// all of them, one after another; when every follow succeeded (or there was
// none) the guide closes as "跳过" does, marking the user as returning, since
// nothing local would keep it from coming back. When one failed the guide
// stays with the followed users deselected and the first failure shown.
// Holds the call forbid while visible. Main thread only.
class NewGuideViewController : public ZVBaseViewController,
                               public ui::CollectionViewDataSource,
                               public ui::CollectionViewDelegateFlowLayout {
  public:
    static constexpr const char* kCellIdentifier = "myCell";

    NewGuideViewController();
    ~NewGuideViewController() override;

    const std::vector<std::shared_ptr<AccountModel>>& recommendList() const {
        return recommendList_;
    }
    const std::vector<bool>& checkList() const { return checkList_; }
    double cellWidth() const { return cellWidth_; }
    double cellHeight() const { return cellHeight_; }
    // None before the view loads.
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<ui::Button>& followAllButton() const { return followAllButton_; }
    const std::shared_ptr<ui::View>& navBarHairlineImageView() const { return hairline_; }
    // True from a follow round's start until its last answer.
    bool isFollowing() const { return following_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void skipAction();
    void finishAction();
    void followAllAction();
    // all: every user; else the selected ones.
    void followUser(bool all);
    // Marks the user as returning and dismisses the guide.
    void exit();

    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView,
                                              long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;
    std::optional<gfx::Size> collectionViewLayoutSizeForItemAtIndexPath(
        ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
        const ui::IndexPath& indexPath) override;

  private:
    void buildViews();
    void loadRecommendations();
    void followNext(std::vector<std::size_t> pending, std::optional<foundation::Error> firstError);
    void finishFollowing(const std::optional<foundation::Error>& firstError);

    std::vector<std::shared_ptr<AccountModel>> recommendList_;
    std::vector<bool> checkList_;
    double cellWidth_ = 0;
    double cellHeight_ = 0;
    bool following_ = false;
    std::shared_ptr<ui::CollectionView> collectionView_;
    std::shared_ptr<ui::Button> followAllButton_;
    std::shared_ptr<ui::View> hairline_;
};
