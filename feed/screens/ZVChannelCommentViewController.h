#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "feed/screens/ZVChannelCommentViewDelegate.h"
#include "feed/screens/ZVCommentCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "ui/ZVEmptyState.h"
#include "ui/ZVPagedList.h"

class ZVRefreshFooter;
class ZVRefreshHeader;

namespace ui {
class Button;
class Label;
}  // namespace ui

// A channel's comment board, titled "留言板": short text comments, newest
// first, paged 20 at a time. Visitors write on it (in a full-screen writing
// mode); its owner answers, deletes and copies, visitors copy and report.
// The channel page makes one per page and shows it as its right slide menu,
// a 60-point strip of the page left visible beside it.
//
// Main thread only: server answers are moved to the main queue before they
// touch the board. Page loads keep the board alive until they are applied;
// publish, delete and report answers are dropped once the board is gone.
class ZVChannelCommentViewController : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public ui::TextViewDelegate,
                                       public ui::ActionSheetDelegate,
                                       public ZVCommentCellDelegate {
  public:
    using CommentList = std::vector<CommentPtr>;
    using Comments = ZVPagedList<CommentPtr>;

    static constexpr long long kPageSize = 20;
    // In UTF-16 units.
    static constexpr std::size_t kMaxLength = 140;
    // The page strip beside the board.
    static constexpr double kScreenOffset = 60;
    static constexpr double kAnimation = 0.3;

    static std::shared_ptr<ZVChannelCommentViewController> initWithChannelId(
        std::optional<long long> channelId);
    ZVChannelCommentViewController();
    ~ZVChannelCommentViewController() override;

    std::shared_ptr<ZVChannelCommentViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVChannelCommentViewDelegate> d) { delegate_ = std::move(d); }

    std::optional<long long> channelId() const { return channelId_; }
    bool isMy() const { return isMy_; }
    bool isFullScreen() const { return isFullScreen_; }
    const CommentList& commentList() const { return commentList_.items(); }
    const Comments& pages() const { return commentList_; }
    const std::optional<std::string>& context() const { return context_; }
    const std::string& userComment() const { return userComment_; }
    const CommentPtr& currentCommentModel() const { return currentCommentModel_; }

    // ---- Host
    void onCommentOpen();
    void onCommentClose();

    // ---- Paging (the refresh controls call these)
    void loadDataForHeader();
    void loadDataForFooter();

    // ---- Writing
    void enterEditing();
    void exitEditing();
    void onPublish();
    void onAppEnterBackground();

    // ---- Actions on a comment
    void deleteComment(const CommentPtr& comment);
    void copyComment(const CommentPtr& comment);
    void reportComment(const CommentPtr& comment);

    // ---- Views
    const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
    const std::shared_ptr<ui::Label>& labelPlaceholder() const { return labelPlaceholder_; }
    const std::shared_ptr<ui::Label>& labelCharCount() const { return labelCharCount_; }
    const std::shared_ptr<ui::Button>& btnClose() const { return btnClose_; }
    const std::shared_ptr<ui::Button>& btnPublish() const { return btnPublish_; }
    const std::shared_ptr<ui::View>& lineView() const { return lineView_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::View>& placeholderView() const { return placeholderView_; }
    const std::shared_ptr<ZVRefreshHeader>& refreshHeader() const { return header_; }
    const std::shared_ptr<ZVRefreshFooter>& refreshFooter() const { return footer_; }

    void viewDidLoad() override;

    // ---- Table
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView& tableView,
                                        const ui::IndexPath& indexPath) override;
    bool commitsEditingStyle() const override { return isMy_; }
    void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& tableView,
                                                      ui::TableViewCellEditingStyle style,
                                                      const ui::IndexPath& indexPath) override;

    // ---- Text input
    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidChange(ui::TextView& textView) override;

    // ---- Action sheet
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;

    // ---- Rows
    bool isParentFullScreen() override { return isFullScreen_; }
    double screenOffset() override { return kScreenOffset; }
    bool isMyCommentBoard() override { return isMy_; }
    void onReplyComment(const CommentPtr& comment) override;
    void onClickAvatar(std::optional<long long> uid) override;
    void onClickMembership() override;
    void onClickComment(const CommentPtr& comment) override;

  private:
    void initViews();
    void initPlaceholderView();
    void onAppEnterBackgroundNotification(const foundation::Notification& notification);
    // The frames of one mode, applied inside the running animation.
    void layoutNormal();
    void layoutFullScreen();
    void animateLayout(bool fullScreen);
    void updateCharCount();
    void setPublishEnabled(bool enabled);
    void updatePlaceholderView();
    // On a later turn, for a board still alive: the page's comments below
    // the rows shown then, and applied runs, unless a refresh replaced the
    // list since the page was asked for.
    void insertOldComment(const Comments::Request& request, const CommentList& comments,
                          std::function<void(ZVChannelCommentViewController&)> applied);
    // The publish failed: its text comes back as the unsent text.
    void keepUnsentText(const std::string& text);
    // Removes the comment's row, if the list still holds it.
    void removeComment(const CommentPtr& comment);
    std::weak_ptr<ZVChannelCommentViewController> weakSelf();

    std::weak_ptr<ZVChannelCommentViewDelegate> delegate_;
    std::optional<long long> channelId_;
    bool isMy_ = false;
    bool isFullScreen_ = false;
    Comments commentList_;
    std::optional<std::string> context_;
    std::string userComment_;
    CommentPtr currentCommentModel_;
    double inputTop_ = 0;  // I: the input's top in both layouts

    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::TextView> textView_;
    std::shared_ptr<ui::Label> labelPlaceholder_;
    std::shared_ptr<ui::Label> labelCharCount_;
    std::shared_ptr<ui::Button> btnClose_;
    std::shared_ptr<ui::Button> btnPublish_;
    std::shared_ptr<ui::View> lineView_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::View> placeholderView_;
    ZVEmptyState emptyState_;
    std::shared_ptr<ZVRefreshHeader> header_;
    std::shared_ptr<ZVRefreshFooter> footer_;
    std::shared_ptr<ui::ActionSheet> actionSheet_;
};
