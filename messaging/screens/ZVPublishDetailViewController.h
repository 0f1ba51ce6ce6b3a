#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "messaging/screens/ZVConversationMessageDelegate.h"
#include "net/ZVParams.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "ui/QJShareActivity.h"
#include "ui/ZVPagedList.h"

class ZVEventCountInfoModel;
class ZVEventLikeTopModel;
class ZVGiftSendModel;
class ZVImageDetailAnimation;
class ZVMessageContainerEvent;
class ZVPublishDetailViewController;
class ZVRefreshFooter;
class ZVReplyModel;

namespace ui {
class Button;
class ImageView;
class Label;
class ProgressHUD;
}  // namespace ui

// Told when the user confirms the delete of the event the screen shows.
class ZVPublishDetailDelegate {
  public:
    virtual ~ZVPublishDetailDelegate() = default;
    virtual void onDeletePublishDetail(ZVPublishDetailViewController& screen,
                                       const std::shared_ptr<ZVMessageContainerEvent>& event) = 0;
};

// One of the user's own published events: a yellow header with the event's
// picture or kind image, the sender, the title, the view or answer count and
// the date; a three-tab bar (replies, likes, gifts) with counters at its
// foot, which stays pinned under the navigation bar once the header has
// scrolled away; the chosen tab's rows below. Shares voice and video events,
// deletes any, opens the event, and answers the rows' cell messages while it
// is the top screen of its stack. Made without an event it closes itself
// once it has appeared. Main thread; request results are applied there.
class ZVPublishDetailViewController : public ZVBaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public ui::TransitioningDelegate,
                                      public ui::ActionSheetDelegate,
                                      public ui::AlertViewDelegate,
                                      public QJShareActivityDelegate,
                                      public ZVConversationMessageDelegate {
  public:
    using EventPtr = std::shared_ptr<ZVMessageContainerEvent>;
    using ReplyPtr = std::shared_ptr<ZVReplyModel>;
    using LikePtr = std::shared_ptr<ZVEventLikeTopModel>;
    using GiftPtr = std::shared_ptr<ZVGiftSendModel>;

    enum Tab : long { kTabReply = 10, kTabLike = 11, kTabGift = 12 };
    static constexpr int kHeaderMaxHeight = 364;
    static constexpr double kTabBarHeight = 60;
    static constexpr double kBarAreaHeight = 64;  // status bar and navigation bar
    static constexpr long kReplyPageSize = 20;
    static constexpr long long kGiftPageSize = 10;

    static std::shared_ptr<ZVPublishDetailViewController> initWithContainerEvent(
        EventPtr container);
    ZVPublishDetailViewController();
    ~ZVPublishDetailViewController() override;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    const EventPtr& containerEvent() const { return containerEvent_; }
    std::shared_ptr<ZVPublishDetailDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVPublishDetailDelegate> d) { delegate_ = std::move(d); }

    // ---- Frame: header, counters, scrolling
    void loadEventCountInfo();
    // A red "+count" label at the point of viewInfo that rises after a pause;
    // completion runs when it has risen, before the label goes.
    void showAnimateIncrease(long count, gfx::Point startPoint, std::function<void()> completion);
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    long currentTableView() const { return currentTableView_; }
    std::int64_t sprockCount() const { return sprockCount_; }
    double tabbarBackgroundAlpha() const { return tabbarBackgroundAlpha_; }
    const std::shared_ptr<ui::View>& viewTabbarBackground() const { return viewTabbarBackground_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ZVRefreshFooter>& footer() const { return footer_; }
    const std::shared_ptr<ui::View>& detailView() const { return detailView_; }
    const std::shared_ptr<ui::ImageView>& imageViewPublished() const { return imageViewPublished_; }
    const std::shared_ptr<ui::ImageView>& imageViewHeadPhoto() const { return imageViewHeadPhoto_; }
    const std::shared_ptr<ui::Button>& kindIconButton() const { return kindIconButton_; }
    const std::shared_ptr<ui::Button>& rightBarButton() const { return rightBarButton_; }
    const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<ui::Label>& labelPublishTime() const { return labelPublishTime_; }
    const std::shared_ptr<ui::View>& viewInfo() const { return viewInfo_; }
    // By tab: 0 replies, 1 likes, 2 gifts.
    const std::shared_ptr<ui::View>& tabView(int i) const { return tabs_[i].view; }
    const std::shared_ptr<ui::Label>& countLabel(int i) const { return tabs_[i].count; }
    const std::shared_ptr<ui::Label>& countNameLabel(int i) const { return tabs_[i].name; }
    const std::shared_ptr<ui::ImageView>& selectedMarker(int i) const { return tabs_[i].marker; }

    // ---- Tabs
    void tapInfoView(long tag);
    // The next page of the shown tab (the footer's action).
    void loadData();
    // With true it does nothing.
    void loadMessageFromEvent(bool fromEvent);
    void loadGift();

    const std::vector<ReplyPtr>& replyList() const { return replies_.items(); }
    const std::optional<std::string>& context() const { return context_; }
    const std::optional<std::vector<LikePtr>>& arrayLikeTop() const { return arrayLikeTop_; }
    const std::vector<GiftPtr>& arrayGiftList() const { return gifts_.items(); }
    const ZVPagedList<ReplyPtr>& replyPages() const { return replies_; }
    const ZVPagedList<GiftPtr>& giftPages() const { return gifts_; }
    const ZVParamValue& queryGiftContext() const { return queryGiftContext_; }

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewEstimatedHeightForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool tableViewShouldHighlightRowAtIndexPath(ui::TableView& tableView,
                                                const ui::IndexPath& indexPath) override;

    // ---- Actions
    void onShareBtn();
    void moreAction();
    void showDetailAction();
    const std::shared_ptr<QJShareActivity>& shareActivity() const { return shareActivity_; }
    // The link and title a share of the event carries.
    std::string shareUrl() const;
    std::string shareTitle() const;

    void didClickOnShareButton(long shareType) override;
    void didClickButtonAtIndex(long index) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    std::shared_ptr<ui::AnimatedTransitioning> animationControllerForPresentedController(
        ui::ViewController& presented, ui::ViewController& presenting,
        ui::ViewController& source) override;
    std::shared_ptr<ui::AnimatedTransitioning> animationControllerForDismissedController(
        ui::ViewController& dismissed) override;
    const std::shared_ptr<ui::ImageView>& transitionStartImageView() const {
        return transitionStartImageView_;
    }

    void OnMessageAvatarClick(std::optional<long long> uid) override;
    void OnMessageReply(const std::shared_ptr<UserInfo>& userInfo) override;
    void OnMessageOpenStory(std::optional<long long> eventId) override;
    void OnMessageOpenPicture(const std::shared_ptr<ZVMessage>& message,
                              const std::optional<std::string>& picturePath,
                              gfx::ImagePtr imageThumb, const std::shared_ptr<ui::View>& view,
                              std::optional<long long> eventId) override;

  private:
    struct TabParts {
        std::shared_ptr<ui::View> view;
        std::shared_ptr<ui::Label> count;
        std::shared_ptr<ui::Label> name;
        std::shared_ptr<ui::ImageView> marker;
        double countOffset = 0;  // the counter's centre left of the tab's centre
    };

    std::shared_ptr<ZVPublishDetailViewController> self();
    bool isPictureEvent() const;
    bool isShareableEvent() const;

    void initRightBarButton();
    void initTableView();
    void initHeader();
    void initTabBar();
    void placeTab(TabParts& tab);
    void applyCounts(const std::shared_ptr<ZVEventCountInfoModel>& now,
                     const std::shared_ptr<ZVEventCountInfoModel>& before);
    void selectMarker(int index);
    std::shared_ptr<ui::ProgressHUD> showTableHUD(bool movedDown);
    void endFooter(bool hasMore);
    // A dropped or failed page only stops the footer's loop.
    void stopFooter();

    // Only the top screen of the stack acts on cell messages.
    bool answersCellTaps() const;
    void showDeleteConfirm();
    void confirmDelete();
    void presentImageBrowser(const std::optional<std::string>& url, gfx::ImagePtr thumb,
                             const std::optional<std::string>& content,
                             std::optional<long long> eventId, const gfx::Rect& windowFrame);

    EventPtr containerEvent_;
    std::weak_ptr<ZVPublishDetailDelegate> delegate_;
    long currentTableView_ = kTabReply;
    ZVPagedList<ReplyPtr> replies_;
    std::optional<std::string> context_;
    std::optional<std::vector<LikePtr>> arrayLikeTop_;
    ZVPagedList<GiftPtr> gifts_;
    ZVParamValue queryGiftContext_;
    std::int64_t sprockCount_ = 0;
    double tabbarBackgroundAlpha_ = 0;
    std::shared_ptr<ui::View> viewTabbarBackground_;
    std::shared_ptr<ZVImageDetailAnimation> cubeAnimation_;
    std::shared_ptr<ui::ImageView> transitionStartImageView_;
    std::shared_ptr<QJShareActivity> shareActivity_;
    std::weak_ptr<ui::ProgressHUD> replayHUD_;
    std::shared_ptr<ui::AlertView> deleteAlert_;
    std::shared_ptr<ui::ActionSheet> deleteSheet_;

    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ZVRefreshFooter> footer_;
    std::shared_ptr<ui::Button> rightBarButton_;
    std::shared_ptr<ui::View> detailView_;
    std::shared_ptr<ui::ImageView> imageViewPublished_;
    std::shared_ptr<ui::ImageView> imageViewHeadPhoto_;
    std::shared_ptr<ui::Button> kindIconButton_;
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::Label> labelPublishTime_;
    std::string dateText_;
    std::shared_ptr<ui::View> viewInfo_;
    TabParts tabs_[3];
    bool registered_ = false;
};
