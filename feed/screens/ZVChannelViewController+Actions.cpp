// The channel page's actions on a post or on the channel: unlocking with
// Mibble, the share sheet and its operations (share, delete, report, the
// featured mark), the members-only overlay and membership, and following
// the owner.
#include <algorithm>

#include "account/AccountManager.h"
#include "account/AccountRequestOperator.h"
#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVBaseNavigationController.h"
#include "feed/ZVPostModel.h"
#include "feed/screens/ZVChannelCommentViewController.h"
#include "feed/screens/ZVChannelViewController.h"
#include "feed/screens/ZVPostCellVideo.h"
#include "media/ZorResourceManager.h"
#include "net/ZVServerSettings.h"
#include "paid/ZVBuyMembershipViewController.h"
#include "paid/ZVMemberFreeRule.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"
#include "wallet/ZVPurchaseViewController.h"

namespace {

std::string numberText(const std::optional<long long>& n) {
    return n ? std::to_string(*n) : "";
}

bool samePost(const ZVPostModel& a, const ZVPostModel& b) {
    if (!isNull(a.localId) && !isNull(b.localId)) return *a.localId == *b.localId;
    return a.postId && b.postId && *a.postId == *b.postId;
}

}  // namespace

// ---- Unlocking

void ZVChannelViewController::onClickPriceForUnlock(const PostPtr& post, const CellPtr& cell) {
    // Acts only on a shown page and only for a locked post. An absent unlocked flag counts as
    // locked, and any nonzero value counts as unlocked.
    if (!isVisable() || !post || post->unlocked.value_or(0) != 0) return;
    showUnlockForPost(post, cell);
}

// The post is kept in currentUnlockPost_ because the alert's unlock choice reaches unlockPost with
// no arguments. An album or a video gets its own title; any other type gets an empty title.
void ZVChannelViewController::showUnlockForPost(const PostPtr& post, const CellPtr&) {
    if (!post) return;
    currentUnlockPost_ = post;
    const long long type = post->type.value_or(0);
    const std::string title = type == ZVPostModel::Album   ? "要解锁这套图吗？"
                              : type == ZVPostModel::Video ? "要解锁这个视频吗？"
                                                           : "";
    // The alert's callbacks hold the page weakly. A page closed while the alert is up is not kept
    // alive, and a later tap then does nothing.
    std::weak_ptr<ZVChannelViewController> weak =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
    // The rule object builds the alert from the price, where an absent price counts as 0, and from
    // the membership flag. Its first callback unlocks the post; its second opens the membership
    // purchase.
    auto alert = ZVMemberFreeRule::unlockAlert(
        title, post->price.value_or(0), isMembership_,
        [weak] {
            if (auto page = weak.lock()) page->unlockPost();
        },
        [weak] {
            if (auto page = weak.lock()) page->onMembershipClick();
        });
    presentViewController(alert, true);
}

// Works on whichever post showUnlockForPost offered last; a later offer replaces it before the
// unlock is confirmed.
void ZVChannelViewController::unlockPost() {
    auto post = currentUnlockPost_;
    if (!post) return;
    showProgress();
    std::weak_ptr<ZVChannelViewController> weak =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
    // The manager marks the post unlocked and broadcasts it: the list and
    // the cell follow from there.
    ZVPostChannelManager::sharedInstance().unlockPost(
        post,
        [weak, post](PostPtr) {
            // The progress is hidden only while the page exists. The analytics event goes out even
            // if the page is gone, chosen by the type of the post captured at the call.
            if (auto page = weak.lock()) page->hideProgress();
            const long long type = post->type.value_or(0);
            if (type == ZVPostModel::Album)
                kits::Analytics::shared().event("unlock_album");
            else if (type == ZVPostModel::Video)
                kits::Analytics::shared().event("unlock_video");
        },
        [weak](const foundation::Error& error) {
            auto page = weak.lock();
            if (!page) return;
            page->hideProgress();
            std::shared_ptr<ui::AlertView> alert;
            // A balance error gets an alert with a cancel button and a single recharge button,
            // tagged so alertViewClickedButtonAtIndex can tell it apart. Any other error shows its
            // own text with one button.
            if (error.code == kBalanceTooLow) {
                alert = std::make_shared<ui::AlertView>("", "你的余额不足，请充值", page, "取消",
                                                        std::vector<std::string>{"充值"});
                alert->setTag(kRechargeAlertTag);
            } else {
                alert = std::make_shared<ui::AlertView>("出错提示", error.text, page, "好的");
            }
            alert->show();
        });
}

void ZVChannelViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView,
                                                            long buttonIndex) {
    // Only the tagged recharge alert's button at index 1 leads to recharging. Every other button,
    // and every other alert, does nothing.
    if (alertView.tag() == kRechargeAlertTag && buttonIndex == 1) doRecharge();
}

// The purchase screen is shown modally, wrapped in its own navigation controller.
void ZVChannelViewController::doRecharge() {
    auto nav =
        std::make_shared<ZVBaseNavigationController>(std::make_shared<ZVPurchaseViewController>());
    presentViewController(nav, true);
}

// ---- Share sheet

void ZVChannelViewController::onPostOperate(const PostPtr& post) {
    // The post is remembered in operatePost_. The sheet opens with showTitleSpace false, so on the
    // owner's page it also carries the featured and delete options.
    if (!isVisable() || !post) return;
    operatePost_ = post;
    shareAction(post, "channel_operate", false);
}

void ZVChannelViewController::shareAction(const PostPtr& post, const std::string& from,
                                          bool showTitleSpace) {
    if (!post || !isViewLoaded()) return;
    sharePostModel_ = post;
    // A sheet already in the view is removed before shareActivity_ is replaced, so at most one
    // sheet is shown.
    if (shareActivity_) shareActivity_->removeFromSuperview();
    auto types = ZVShareActivity::allShareTypes();
    // Visitors get a report option. The owner gets extra options only when showTitleSpace is
    // false: after publishing (true) the sheet offers sharing alone. Example: the owner opens the
    // sheet on a video whose choice is 2. The sheet shows every share type, then remove-featured,
    // then delete.
    if (!isMy_) {
        types.push_back(ZVShareTypeReport);
    } else if (!showTitleSpace) {
        const long long type = post->type.value_or(0);
        if (type == ZVPostModel::Video || type == ZVPostModel::Album)
            types.push_back(post->choice.value_or(0) != 0 ? ZVShareTypeRemoveChoice
                                                          : ZVShareTypeAddChoice);
        types.push_back(ZVShareTypeDelete);
    }
    // The page is the sheet's delegate, held weakly; the sheet's taps come back through
    // didClickOnShareButton.
    std::weak_ptr<ZVShareActivityDelegate> delegate =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
    shareActivity_ =
        ZVShareActivity::initWithImageUrl(post->coverUrl, types, delegate, showTitleSpace);
    shareActivity_->setFromString(from);
    shareActivity_->showInView(view());
}

// Report and delete share one path, which picks between them by isMy_. Saving to the album does
// nothing here. Every other type is treated as a share target.
void ZVChannelViewController::didClickOnShareButton(long shareType) {
    switch (shareType) {
        case ZVShareTypeReport:
        case ZVShareTypeDelete:
            onActionDeleteOrReportPost(sharePostModel_);
            return;
        case ZVShareTypeSaveToAlbum:
            return;
        case ZVShareTypeAddChoice:
        case ZVShareTypeRemoveChoice:
            onSetOrRemoveChoice(sharePostModel_);
            return;
        default:
            sharePostToTarget(shareType);
    }
}

// Builds the static page link from the post's id and the page's channel id, each empty when
// absent. For example, post 7 in channel 3 ends in "?postId=7&channelId=3".
std::string ZVChannelViewController::shareUrlForPost(const ZVPostModel& post) const {
    return "http://" + ZVServerSettings::staticPageHost() +
           "/postcontext/index.html?postId=" + numberText(post.postId) +
           "&channelId=" + numberText(channelId_);
}

// Both are copied before the asynchronous image load. The share then uses this post and this sheet
// even if a newer sheet replaces shareActivity_ meanwhile.
void ZVChannelViewController::sharePostToTarget(long shareType) {
    auto post = sharePostModel_;
    auto sheet = shareActivity_;
    if (!post || !sheet) return;
    const std::string title = channelModel_ ? channelModel_->channelTitle.value_or("") : "";
    const std::string link = shareUrlForPost(*post);
    const long long type = post->type.value_or(0);
    std::string text;
    std::optional<std::string> imageUrl;
    // A post's own text is shared after a leading line break. Without text, voice, picture and
    // video get a set phrase, and any other type shares an empty text.
    if (!isNull(post->content))
        text = "\n" + *post->content;
    else if (type == ZVPostModel::Voice)
        text = "给你说了一些心里话";
    else if (type == ZVPostModel::Picture)
        text = "分享了一张自己的照片";
    else if (type == ZVPostModel::Video)
        text = "分享了一段自己的视频";
    // A picture shares its resource, a video its cover, and any other type the channel's icon.
    // With no channel model the url stays absent, and an empty url is requested.
    if (type == ZVPostModel::Picture)
        imageUrl = post->resourceUrl;
    else if (type == ZVPostModel::Video)
        imageUrl = post->coverUrl;
    else if (channelModel_)
        imageUrl = channelModel_->channelIconUrl;

    std::weak_ptr<ZVChannelViewController> weak =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
    // The share runs once the image arrives. When the load gives no image, or fails, a bundled
    // default image is used, so the share still goes out.
    auto share = [weak, sheet, link, title, text, shareType](gfx::ImagePtr image) {
        auto page = weak.lock();
        if (!page) return;
        if (!image) image = gfx::Image::named("headpic_defult");
        sheet->share(page, link, title, text, image, shareType, {});
    };
    // The event is counted before the image load starts, whatever the share's outcome.
    kits::Analytics::shared().event("remix_share");
    ZorResourceManager::sharedInstance().imageFromUrl(
        imageUrl.value_or(""), share, [share](const foundation::Error&) { share(nullptr); });
}

// ---- Delete, report, featured mark

void ZVChannelViewController::onClickDelete(const PostPtr& post, const CellPtr&) {
    // Deleting from a cell is only for the owner, and only on a shown page.
    if (!isVisable() || !isMy_ || !post) return;
    deletePost(post);
}

void ZVChannelViewController::onActionDeleteOrReportPost(const PostPtr& post) {
    if (!post) return;
    // A video playing in the post being removed or reported is stopped first. The match uses
    // samePost, so a different model object for the same post still counts.
    if (playingCell_ && playingCell_->postModel() && samePost(*playingCell_->postModel(), *post))
        stopPlayingVideoCell();
    if (isMy_)
        deletePost(post);
    else
        reportPost(post);
}

// Matches by pointer first, then by samePost, so a model replaced by an update still finds its
// row. Returns the first matching index, or nothing when no post matches.
std::optional<std::size_t> ZVChannelViewController::indexOfPost(const ZVPostModel& post) const {
    for (std::size_t i = 0; i < postList_.size(); ++i)
        if (postList_.items()[i].get() == &post || samePost(*postList_.items()[i], post)) return i;
    return std::nullopt;
}

void ZVChannelViewController::deletePost(const PostPtr& post) {
    // A post not in the list is never sent for deletion.
    if (!indexOfPost(*post)) return;
    showProgress();
    std::weak_ptr<ZVChannelViewController> weak =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
    ZVPostChannelManager::sharedInstance().deletePost(
        post,
        [weak, post] {
            auto page = weak.lock();
            if (!page) return;
            page->hideProgress();
            // Looked up again: a refresh meanwhile may have moved the post's
            // row, or dropped it.
            const auto row = page->indexOfPost(*post);
            // When the post is no longer in the list, the table is left as it is. Otherwise the
            // list entry and the table row are removed at the same index, keeping the two in step.
            if (!row) return;
            page->postList_.items().erase(page->postList_.items().begin() +
                                          static_cast<long>(*row));
            // Every post sits in section 0, so a list index and its row number are the same.
            page->tableView_->deleteRowsAtIndexPaths({{0, static_cast<long>(*row)}},
                                                     ui::TableViewRowAnimation::Fade);
            // Lets the empty state check the shorter list again, e.g. after the last post is
            // deleted.
            page->emptyState_.follow();
        },
        [weak](const foundation::Error&) {
            // On failure only the progress goes away; the post stays in the list.
            if (auto page = weak.lock()) page->hideProgress();
        });
}

void ZVChannelViewController::reportPost(const PostPtr& post) {
    showProgress();
    std::weak_ptr<ZVChannelViewController> weak =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
    // The report may finish off the main thread, so hiding the progress is sent to the main queue.
    // Success and failure end the same way.
    auto done = [weak] {
        foundation::DispatchQueue::main().async([weak] {
            if (auto page = weak.lock()) page->hideProgress();
        });
    };
    const auto me = AccountManager::sharedAccountManager().credentials();
    // A post report gives no reason.
    AccountRequestOperator::reportWithUid(me.uid, me.token, 3, ZVParamValue(), post->postId,
                                          "频道视频举报", done,
                                          [done](const foundation::Error&) { done(); });
}

// Sets the featured mark when choice is absent or zero, and removes it otherwise. Both outcomes
// are ignored here.
void ZVChannelViewController::onSetOrRemoveChoice(const PostPtr& post) {
    if (!post) return;
    // The manager broadcasts the changed post; nothing else follows here.
    ZVPostChannelManager::sharedInstance().setOrRemoveChoiceForPost(
        post, post->choice.value_or(0) == 0, [] {}, [](const foundation::Error&) {});
}

// Does nothing until the view is loaded; hideProgress keeps the same rule.
void ZVChannelViewController::showProgress() {
    if (isViewLoaded()) ui::ProgressHUD::showHUDAddedTo(view(), true);
}

void ZVChannelViewController::hideProgress() {
    if (isViewLoaded()) ui::ProgressHUD::hideHUDForView(view(), true);
}

// ---- Members-only overlay and membership

void ZVChannelViewController::initMembershipView() {
    // The overlay covers the page's view at 70% black and stretches with it. It stays hidden until
    // showMembershipViewSpace.
    membershipViewSpace_ = std::make_shared<ui::View>(view()->bounds());
    membershipViewSpace_->setBackgroundColor(colorWithHexColorString("000000", 0.7f));
    membershipViewSpace_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                              ui::Autoresizing::FlexibleHeight);
    membershipViewSpace_->setHidden(true);
    std::weak_ptr<ZVChannelViewController> weak =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());

    // The image view takes its image's size. That size is read once, below, to place the close
    // button, the title and the join button inside it.
    membershipImage_ =
        std::make_shared<ui::ImageView>(gfx::Image::named("membership_unavailable_bg"));
    membershipImage_->setUserInteractionEnabled(true);
    const auto image = membershipImage_->frame().size;
    membershipViewSpace_->addSubview(membershipImage_);
    // Positioning changes only the origin, so the size read above stays valid.
    layoutMembershipImage();

    btnMembershipClose_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    btnMembershipClose_->setImage(gfx::Image::named("small_white_close"));
    btnMembershipClose_->sizeToFit();
    const auto close = btnMembershipClose_->frame().size;
    // Puts the close button 8 points in from the image's top-right corner. Its touch area is
    // enlarged by 10.
    btnMembershipClose_->setFrame({image.width - 8 - close.width, 8, close.width, close.height});
    setEnlargeEdge(*btnMembershipClose_, 10);
    btnMembershipClose_->addTarget(
        [weak](ui::Control&) {
            if (auto page = weak.lock()) page->closeMembershipSpace();
        },
        ui::ControlEvents::TouchUpInside);
    membershipImage_->addSubview(btnMembershipClose_);

    labelMembershipTitle_ = std::make_shared<ui::Label>();
    labelMembershipTitle_->setTextColor(gfx::Color::whiteColor());
    labelMembershipTitle_->setFont(gfx::Font::boldSystemFont(18));
    membershipImage_->addSubview(labelMembershipTitle_);
    // Fills the title from whatever channel is known now. updateByChannelModel runs this again
    // when a channel arrives.
    updateMembershipTitle();

    btnBecomeMembership_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // The join button spans the image's width less 5 on each side and sits 40 high along its
    // bottom edge.
    btnBecomeMembership_->setFrame({5, image.height - 40, image.width - 10, 40});
    btnBecomeMembership_->setBackgroundColor(gfx::Color::whiteColor());
    btnBecomeMembership_->layer()->setCornerRadius(5);
    btnBecomeMembership_->setTitle("成为会员");
    btnBecomeMembership_->setTitleColor(colorWithHexColorString("0066ff", 1));
    btnBecomeMembership_->titleLabel()->setFont(gfx::Font::systemFont(14));
    btnBecomeMembership_->addTarget(
        [weak](ui::Control&) {
            if (auto page = weak.lock()) page->becomeMembership();
        },
        ui::ControlEvents::TouchUpInside);
    membershipImage_->addSubview(btnBecomeMembership_);

    // The overlay is added last, so it sits above the page's other views at this moment.
    // showMembershipViewSpace brings it to the front again later.
    view()->addSubview(membershipViewSpace_);
}

// Example: with an overlay of 375×667 and an image of 300×200, the origin is x = 37.5 and y =
// 333.5 − 60 − 100 = 173.5.
void ZVChannelViewController::layoutMembershipImage() {
    // Centred across, its centre 60 above the overlay's: placed again when
    // shown, as the page's view has its final size by then.
    const auto space = membershipViewSpace_->bounds().size;
    const auto image = membershipImage_->frame().size;
    membershipImage_->setFrame({(space.width - image.width) / 2,
                                space.height / 2 - 60 - image.height / 2, image.width,
                                image.height});
}

void ZVChannelViewController::updateMembershipTitle() {
    // Does nothing before initMembershipView has made the label. With no channel, the owner part
    // of the text is empty.
    if (!labelMembershipTitle_) return;
    const std::string owner = channelModel_ ? channelModel_->ownerNickName.value_or("") : "";
    labelMembershipTitle_->setText(owner + "的专属会员可见");
    labelMembershipTitle_->sizeToFit();
    const auto size = labelMembershipTitle_->frame().size;
    // Centres the title across the image, 60 points from its top.
    labelMembershipTitle_->setFrame(
        {(membershipImage_->bounds().width() - size.width) / 2, 60, size.width, size.height});
}

void ZVChannelViewController::showMembershipViewSpace() {
    if (!membershipViewSpace_) return;
    view()->bringSubviewToFront(membershipViewSpace_.get());
    layoutMembershipImage();
    membershipViewSpace_->setHidden(false);
}

// Only hides the overlay; its views stay for the next showing.
void ZVChannelViewController::closeMembershipSpace() {
    if (membershipViewSpace_) membershipViewSpace_->setHidden(true);
}

// Closes the overlay, then opens the purchase flow. The flow itself does nothing unless the page
// is shown.
void ZVChannelViewController::becomeMembership() {
    closeMembershipSpace();
    onMembershipClick();
}

void ZVChannelViewController::onMembershipClick() {
    if (!isVisable()) return;
    // The owner's nickname, else the first post's author's.
    std::optional<std::string> nickName;
    if (channelModel_ && !isNull(channelModel_->ownerNickName))
        nickName = channelModel_->ownerNickName;
    else if (!postList_.empty() && postList_.items().front()->userInfoSimple)
        nickName = postList_.items().front()->userInfoSimple->nickName;
    // An absent owner id is passed on as absent. An absent membership status is passed as 0.
    presentBuyMembership(channelModel_ ? channelModel_->channelOwnerId : std::nullopt, nickName,
                         membershipStatus_.value_or(0));
}

// Marks membership only when uid is the channel owner's id. Any other id, or no channel, leaves
// the flag as it was. Nothing here clears the flag.
void ZVChannelViewController::becomeMembershipForUid(long long uid) {
    if (channelModel_ && channelModel_->channelOwnerId && *channelModel_->channelOwnerId == uid)
        isMembership_ = true;
}

// The owner always gets 0; a visitor gets the stored status, which may be absent.
std::optional<long long> ZVChannelViewController::getMembershipStatusForChannelOwner() {
    if (isMy_) return 0;
    return membershipStatus_;
}

// ---- Follow bar

void ZVChannelViewController::showFollowView() {
    // Shown only to visitors, at most once per page, and only once the view is loaded.
    if (isMy_ || channelFollowView_ || !isViewLoaded()) return;
    const auto [W, H] = ui::Screen::main().size();
    channelFollowView_ = ZVChannelFollowView::initWithFrame({0, 0, W, 64});
    channelFollowView_->setDelegate(std::static_pointer_cast<ZVChannelFollowViewDelegate>(
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this())));
    view()->addSubview(channelFollowView_);
    channelFollowView_->setChannelModel(channelModel_);
    // The bar is 64 high across the screen. The table moves below it and leaves 60 at the bottom:
    // on a 667-high screen it is 543 high, from y 64.
    tableView_->setFrame({0, 64, W, H - 64 - 60});
}

void ZVChannelViewController::onFollow() {
    kits::Analytics::shared().event("channel_follow");
    // The outcome is not shown: the bar goes either way.
    ZVPostChannelManager::sharedInstance().followUser(
        channelModel_ ? channelModel_->channelOwnerId : std::nullopt, [] {},
        [](const foundation::Error&) {});
    // Half a second after the request, the bar fades out over 0.3 seconds and is hidden. The table
    // then takes back the top 64 and still leaves 60 at the bottom.
    std::weak_ptr<ZVChannelViewController> weak =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
    foundation::dispatchAfter(0.5, foundation::DispatchQueue::main(), [weak] {
        auto page = weak.lock();
        if (!page || !page->channelFollowView_) return;
        auto bar = page->channelFollowView_;
        ui::View::animate(
            0.3, [bar] { bar->setAlpha(0); },
            [weak, bar](bool) {
                bar->setHidden(true);
                auto page = weak.lock();
                if (!page) return;
                const auto [W, H] = ui::Screen::main().size();
                page->tableView_->setFrame({0, 0, W, H - 60});
            });
    });
}

void ZVChannelViewController::presentBuyMembership(std::optional<long long> uid,
                                                   std::optional<std::string> nickName,
                                                   long long status) {
    // Opens the purchase screen modally, inside its own navigation controller.
    auto buy = std::make_shared<ZVBuyMembershipViewController>(uid, nickName, status);
    buy->setHidesBottomBarWhenPushed(true);
    presentViewController(std::make_shared<ZVBaseNavigationController>(buy), true);
}
