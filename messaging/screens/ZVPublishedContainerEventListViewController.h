#pragma once

#include <memory>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "messaging/ZVMessageManager.h"
#include "messaging/screens/ZVPublishDetailViewController.h"
#include "platform/ui/TableView.h"

class ZVMessageContainerEvent;
class ZVRefreshFooter;

// "群发消息": the user's own published events, newest first, as the
// messaging core holds them; older ones are paged in from the server by a
// pull-up. Rows are deleted by a swipe or from the detail screen, and open
// the detail of an event the server has accepted. Main thread; the core
// delivers every callback used here on the main queue.
class ZVPublishedContainerEventListViewController : public ZVBaseViewController,
                                                    public ui::TableViewDataSource,
                                                    public ui::TableViewDelegate,
                                                    public ZVMessageManagerDelegate,
                                                    public ZVPublishDetailDelegate {
  public:
    using EventPtr = std::shared_ptr<ZVMessageContainerEvent>;

    ZVPublishedContainerEventListViewController();
    ~ZVPublishedContainerEventListViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    const std::vector<EventPtr>& containerArray() const { return containerArray_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ZVRefreshFooter>& footer() const { return footer_; }

    // The footer's action: the page of events older than the last row.
    void loadHistroyData();
    // Opens only an event with a server id.
    void openEventDetail(const EventPtr& container);

    void onContainerEventListUpdate(const Events& events) override;
    void onDeletePublishDetail(ZVPublishDetailViewController& screen,
                               const EventPtr& containerEvent) override;

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;
    ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool commitsEditingStyle() const override { return true; }
    void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& tableView,
                                                      ui::TableViewCellEditingStyle style,
                                                      const ui::IndexPath& indexPath) override;

  private:
    std::shared_ptr<ZVPublishedContainerEventListViewController> self();
    // Deletes through the core; the row is found again by its container when
    // the answer comes, since the list may have been replaced meanwhile.
    void deleteContainer(const EventPtr& container);
    // Adds a history page below the rows, leaving out events already listed.
    void appendEvents(const Events& containers);

    std::vector<EventPtr> containerArray_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ZVRefreshFooter> footer_;
    bool registered_ = false;
};
