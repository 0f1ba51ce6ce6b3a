#pragma once

#include <memory>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "feed/ZVPostChannelManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "ui/ZVEmptyState.h"

class ZVChannelModel;

// Posted by the tab shell to open a channel: {"channel_id": number, "channel_model": channel}.
inline constexpr const char* kZVNotificationEnterChannelInChannelListViewController =
    "kZVNotificationEnterChannelInChannelListViewController";
// {"uid": number}: opens that user's home page. Nothing posts it yet.
inline constexpr const char* kZVNotificationChannelEnterUserHomeViewController =
    "kZVNotificationChannelEnterUserHomeViewController";

// The channels tab: the followed channels in the manager's order (newest
// activity first), replaced whole on every list update, with an empty-state
// block while there are none. A row opens the channel's page; the tab shell
// opens any channel here through the enter-channel notification.
class ZVChannelListViewController : public ZVBaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public ZVPostChannelManagerDelegate {
  public:
    using ChannelList = std::vector<std::shared_ptr<ZVChannelModel>>;
    static constexpr const char* kCellIdentifier = "ChannelCell";

    ZVChannelListViewController();
    ~ZVChannelListViewController() override;

    void viewDidLoad() override;

    const ChannelList& channelArray() const { return channelArray_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::View>& placeholderView() const { return placeholderView_; }

    void enterChannel(const std::shared_ptr<ZVChannelModel>& channel);
    void enterChannelForId(long long channelId);

    void onChannelListUpdate(const ChannelList& list) override;

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

  private:
    void initData();
    void initViews();
    void initTableView();
    void initPlaceholderView();
    void enterChannelForNotification(const foundation::Notification& notification);
    void enterUserHomeForNotification(const foundation::Notification& notification);

    ChannelList channelArray_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::View> placeholderView_;
    ZVEmptyState emptyState_;
    bool observing_ = false;
    std::vector<foundation::NotificationCenter::Token> observations_;
};
