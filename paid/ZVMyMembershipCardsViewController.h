#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "paid/ZVMyMembershipCardCell.h"
#include "platform/ui/TableView.h"
#include "ui/ZVEmptyState.h"
#include "ui/ZVPagedList.h"

class ZVMembershipModel;
class ZVRefreshFooter;
class ZVRefreshHeader;

namespace ui {
class ImageView;
}

// The signed-in user's membership cards, 10 a page: the header reloads the
// first page, the footer appends the next. A renew tap on an expired card
// opens the buy screen for its owner. Failures only end the loading
// animation. Registered under ZVMyMembershipCardCellDelegate from view load
// until destroyed.
class ZVMyMembershipCardsViewController : public ZVBaseViewController,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate,
                                          public ZVMyMembershipCardCellDelegate {
  public:
    static constexpr long long kPageSize = 10;

    ZVMyMembershipCardsViewController();
    ~ZVMyMembershipCardsViewController() override;

    using Cards = ZVPagedList<std::shared_ptr<ZVMembershipModel>>;

    const std::vector<std::shared_ptr<ZVMembershipModel>>& cardList() const {
        return cardList_.items();
    }
    const Cards& pages() const { return cardList_; }
    const std::optional<std::string>& context() const { return context_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::ImageView>& imageViewNull() const { return imageViewNull_; }
    const std::shared_ptr<ZVRefreshHeader>& refreshHeader() const { return header_; }
    const std::shared_ptr<ZVRefreshFooter>& refreshFooter() const { return footer_; }

    void viewDidLoad() override;

    void loadNewData();
    void loadMoreData();

    // Presents the buy screen for the card's owner in its own navigation
    // controller.
    void onMembershipRenew(const std::shared_ptr<ZVMembershipModel>& membership) override;

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;

  private:
    std::shared_ptr<ZVMyMembershipCardsViewController> self();
    // In a later main-queue turn, without animations: the new rows go in
    // with the list that holds them, unless a refresh replaced it since the
    // page was asked for; then applied runs.
    void appendCards(const Cards::Request& request,
                     std::vector<std::shared_ptr<ZVMembershipModel>> cards,
                     std::function<void(ZVMyMembershipCardsViewController&)> applied);

    // A card per owner: the owner's uid names it.
    Cards cardList_;
    std::optional<std::string> context_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::ImageView> imageViewNull_;
    ZVEmptyState emptyState_;
    std::shared_ptr<ZVRefreshHeader> header_;
    std::shared_ptr<ZVRefreshFooter> footer_;
};
