#pragma once

#include "paid/ZVRewardPagingViewController.h"

// "悬赏": every reward as a card with its publisher, paged by 20; its bar
// button opens the new-reward screen.
class ZVRewardViewController : public ZVRewardPagingViewController {
  public:
    ZVRewardViewController() = default;

    void viewDidLoad() override;
    void newRewardAction();

  protected:
    ZVParamValue listUid() const override { return {}; }
    void registerRows(ui::TableView& tableView) override;
};
