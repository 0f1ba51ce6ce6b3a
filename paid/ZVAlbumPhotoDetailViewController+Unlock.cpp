// The photo-set detail's paid actions: the unlock dialog under the
// member-free rule, the unlock with its recharge offer, joining the author's
// membership, and the author's featured mark.
#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVBaseNavigationController.h"
#include "feed/ZVPostChannelManager.h"
#include "feed/ZVPostModel.h"
#include "paid/ZVAlbumPhotoDetailViewController.h"
#include "paid/ZVBuyMembershipViewController.h"
#include "paid/ZVMemberFreeRule.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "wallet/ZVPurchaseViewController.h"

void ZVAlbumPhotoDetailViewController::backAction() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void ZVAlbumPhotoDetailViewController::unlockAction() {
    // Does nothing for the viewer's own post, when there is no post, or once the post is unlocked.
    // Both dialog choices capture the controller weakly, so a dialog that outlives the screen
    // calls nothing.
    if (isMy_ || !postModel_ || postModel_->unlocked.value_or(0) != 0) return;
    std::weak_ptr<ZVAlbumPhotoDetailViewController> weak = self();
    presentViewController(ZVMemberFreeRule::unlockAlert(
                              "要解锁这套图吗？", postModel_->price.value_or(0), isMember(),
                              [weak] {
                                  if (auto s = weak.lock()) s->buyAlbumPhoto();
                              },
                              [weak] {
                                  if (auto s = weak.lock()) s->onMembershipClick();
                              }),
                          true);
}

void ZVAlbumPhotoDetailViewController::buyAlbumPhoto() {
    if (!postModel_) return;
    ui::ProgressHUD::showHUDAddedTo(view(), true);
    std::weak_ptr<ZVAlbumPhotoDetailViewController> weak = self();
    // The HUD is hidden on both paths. On success the returned post replaces the model and updates
    // the price button and the grid. The photo list is replaced only when the post carries an
    // array. An analytics event is logged only for albums and videos.
    ZVPostChannelManager::sharedInstance().unlockPost(
        postModel_,
        [weak](std::shared_ptr<ZVPostModel> post) {
            auto s = weak.lock();
            if (!s) return;
            ui::ProgressHUD::hideHUDForView(s->view(), true);
            if (!post) return;
            s->postModel_ = post;
            if (post->photosArray) s->photoList_ = *post->photosArray;
            s->updatePriceLock(post);
            s->collectionViewPhotos_->reloadData();
            const long long type = post->type.value_or(0);
            if (type == ZVPostModel::Album)
                kits::Analytics::shared().event("unlock_album");
            else if (type == ZVPostModel::Video)
                kits::Analytics::shared().event("unlock_video");
        },
        [weak](const foundation::Error& error) {
            auto s = weak.lock();
            if (!s) return;
            ui::ProgressHUD::hideHUDForView(s->view(), true);
            std::shared_ptr<ui::AlertView> alert;
            // The low-balance alert gets this controller as its delegate and a tag, which
            // alertViewClickedButtonAtIndex checks. Other errors show the error text with no
            // delegate, so their button does nothing here.
            if (error.code == kBalanceTooLow) {
                alert = std::make_shared<ui::AlertView>("", "你的余额不足，请充值",
                                                        std::weak_ptr<ui::AlertViewDelegate>(s),
                                                        "取消", std::vector<std::string>{"充值"});
                alert->setTag(kRechargeAlertTag);
            } else {
                alert = std::make_shared<ui::AlertView>(
                    "出错提示", error.text, std::weak_ptr<ui::AlertViewDelegate>(), "好的");
            }
            alert->show();
        });
}

void ZVAlbumPhotoDetailViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView,
                                                                     long buttonIndex) {
    // Only button index 1 of the recharge alert opens the purchase screen.
    if (alertView.tag() == kRechargeAlertTag && buttonIndex == 1) doRecharge();
}

void ZVAlbumPhotoDetailViewController::doRecharge() {
    presentViewController(
        std::make_shared<ZVBaseNavigationController>(std::make_shared<ZVPurchaseViewController>()),
        true);
}

void ZVAlbumPhotoDetailViewController::onMembershipClick() {
    // With no post or no author, uid and nickname are passed as nullopt. A missing membership
    // status is passed as 0.
    const auto author = postModel_ ? postModel_->userInfoSimple : nullptr;
    auto buy = std::make_shared<ZVBuyMembershipViewController>(
        author ? author->uid : std::nullopt, author ? author->nickName : std::nullopt,
        mStatus_.value_or(0));
    buy->setHidesBottomBarWhenPushed(true);
    presentViewController(std::make_shared<ZVBaseNavigationController>(buy), true);
}

// ---- Featured mark

void ZVAlbumPhotoDetailViewController::operateAction() {
    if (!isMy_ || !postModel_) return;
    // The sheet has one toggle button, titled from the current choice flag.
    const bool featured = postModel_->choice.value_or(0) != 0;
    auto sheet = std::make_shared<ui::ActionSheet>(
        "", std::weak_ptr<ui::ActionSheetDelegate>(self()), "取消", std::nullopt,
        std::vector<std::string>{featured ? "从精选删除" : "添加到精选"});
    sheet->showInView(view());
}

void ZVAlbumPhotoDetailViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet&,
                                                                       long buttonIndex) {
    // Index 0 is the toggle button.
    if (buttonIndex == 0) onSetOrRemoveChoice();
}

void ZVAlbumPhotoDetailViewController::onSetOrRemoveChoice() {
    if (!postModel_) return;
    // The manager marks the post and tells its observers; nothing shows here.
    ZVPostChannelManager::sharedInstance().setOrRemoveChoiceForPost(
        postModel_, postModel_->choice.value_or(0) == 0, [] {}, [](const foundation::Error&) {});
}
