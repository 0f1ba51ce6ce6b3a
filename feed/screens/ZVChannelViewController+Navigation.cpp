// The channel page's navigation: its comment board as the right slide menu
// (opening, the new-comments mark, full-screen writing), and the screens its
// cells lead to: a user's home page, a link, the picture browser with its
// zoom, a voice post as a call, a reward, a photo set, the featured list.
#include <filesystem>

#include "app/ZVLinkTools.h"
#include "calls/ZVChannelCallViewController.h"
#include "feed/ZVPostModel.h"
#include "feed/screens/ZVChannelCommentViewController.h"
#include "feed/screens/ZVChannelViewController.h"
#include "paid/ZVAlbumPhotoDetailViewController.h"
#include "paid/ZVChoiceParentViewController.h"
#include "paid/ZVRewardDetailViewController.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"
#include "ui/NSString+Helpers.h"
#include "ui/ZVImageDetailAnimation.h"
#include "ui/ZVImageDetailViewController.h"
#include "ui/ZVImageModel.h"
#include "ui/ZVLikeUnit.h"

// ---- The board as the right slide menu

std::shared_ptr<ui::ViewController> ZVChannelViewController::getRightMenu() {
    // The board controller handed out as the right menu is the same one the open and close
    // callbacks below notify; when it is null, those callbacks skip it.
    return commentViewController_;
}

// A tap on the board button toggles the right menu. It drops the new-comments mark and hides the
// reply bar, text cleared, first, and it logs an analytics event only when it opens the menu.
void ZVChannelViewController::onClickComment() {
    onClearCommentNew();
    hideMessageInputView(true);
    if (auto nav = baseNavigation_.lock()) {
        if (nav->isMenuOpen()) {
            nav->closeMenuWithCompletion();
        } else {
            kits::Analytics::shared().event("channel_comment");
            nav->openRightMenuWithCompletion();
        }
    }
    // Inline video stops whether the tap opened or closed the menu.
    stopPlayingVideoCell();
}

// The reply bar and its keyboard go away, text cleared, as the menu starts to open.
void ZVChannelViewController::onMenuWillOpen() {
    hideMessageInputView(true);
}

// Clearing the mark and stopping video repeat onClickComment's steps, so any opening ends in the
// same state; the int argument is ignored.
void ZVChannelViewController::onMenuDidOpened(int) {
    onClearCommentNew();
    if (commentViewController_) commentViewController_->onCommentOpen();
    stopPlayingVideoCell();
}

void ZVChannelViewController::onMenuDidClosed() {
    if (commentViewController_) commentViewController_->onCommentClose();
}

// Swaps the board button's image and resizes the button to it, keeping its origin. An image that
// cannot be found leaves the old size, and with no button nothing happens.
void ZVChannelViewController::setBoardImage(const char* name) {
    if (!rightButton_) return;
    auto image = gfx::Image::named(name);
    rightButton_->setImage(image);
    auto frame = rightButton_->frame();
    if (image) frame.size = image->size();
    rightButton_->setFrame(frame);
}

void ZVChannelViewController::onClearCommentNew() {
    setBoardImage("channel_board");
}

void ZVChannelViewController::onEnterFullScreen() {
    if (auto nav = baseNavigation_.lock()) nav->fullScreenMenu();
}

void ZVChannelViewController::onExitFullScreen() {
    if (auto nav = baseNavigation_.lock()) nav->exitFullScreenMenu();
}

void ZVChannelViewController::closeMenuAtOnce() {
    // The navigation controller tells the page the menu closed.
    if (auto nav = baseNavigation_.lock(); nav && nav->isMenuOpen())
        nav->closeMenuWithDuration(0, {});
}

// A board action that opens another screen first closes the menu with no animation, so the pushed
// page is not left behind an open board.
void ZVChannelViewController::onCommentClickAvatar(std::optional<long long> uid) {
    closeMenuAtOnce();
    onAvatarClick(uid);
}

void ZVChannelViewController::onClickCommentMembership() {
    closeMenuAtOnce();
    onMembershipClick();
}

// ---- Where the bar and the cells lead

void ZVChannelViewController::onClickChoice() {
    // Without a channel model, the featured list gets no owner id and an empty nickname; a missing
    // nickname also becomes empty.
    auto choice = std::make_shared<ZVChoiceParentViewController>(
        channelModel_ ? channelModel_->channelOwnerId : std::nullopt,
        channelModel_ ? channelModel_->ownerNickName.value_or("") : std::string(), false);
    if (auto nav = navigationController()) nav->pushViewController(choice, true);
}

void ZVChannelViewController::onAvatarClick(std::optional<long long> uid) {
    if (!isVisable()) return;
    auto home = ZVUserHomeViewController::initWithUid(uid);
    home->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(home, true);
}

// The tap point arrives in the cell's content view coordinates and is converted to the page view,
// so (10, 20) in a cell whose content starts at (0, 300) becomes (10, 320).
void ZVChannelViewController::onLikeClick(gfx::Point point, const CellPtr& cell) {
    if (!isVisable() || !cell || !likeUnit_) return;
    likeUnit_->likeAtPoint(cell->contentView()->convertPointToView(point, view().get()));
}

void ZVChannelViewController::onLinkClick(const PostPtr& post) {
    if (!isVisable() || !post) return;
    ZVLinkTools::jumpLink(post->outsideLink);
}

// A downloaded copy is preferred when its path is set and the file exists. The error_code form of
// exists reports a failed check as false instead of throwing, so the remote URL is used then.
void ZVChannelViewController::onClickPicture(const PostPtr& post,
                                             const std::shared_ptr<ui::ImageView>& imageView) {
    if (!isVisable() || !post || !imageView) return;
    auto model = std::make_shared<ZVImageModel>();
    std::error_code ec;
    if (!isNull(post->localResourcePath) && std::filesystem::exists(*post->localResourcePath, ec))
        model->setImageUrl(post->localResourcePath);
    else
        model->setImageUrl(post->resourceUrl);
    model->setImageThumb(imageView->image());

    auto browser = ZVImageDetailViewController::initWithImageModels(
        {model}, 1, std::weak_ptr<ZVMessageRespondDelegate>());
    // The page itself is the transitioning delegate, so the two animation controller methods below
    // supply the zoom from the tapped picture.
    browser->setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
    browser->setTransitioningDelegate(std::static_pointer_cast<ui::TransitioningDelegate>(
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this())));

    // A new start view per presentation, at the tapped picture's place.
    transitionStartImageView_ =
        std::make_shared<ui::ImageView>(imageView->convertRectToView(imageView->bounds(), nullptr));
    transitionStartImageView_->setImage(imageView->image());
    transitionStartImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Presenting asks animationControllerForPresentedController for its animation, which reads
    // transitionStartImageView_, so that view must be set before this call.
    presentViewController(browser, true);
}

std::shared_ptr<ui::AnimatedTransitioning>
ZVChannelViewController::animationControllerForPresentedController(ui::ViewController&,
                                                                   ui::ViewController&,
                                                                   ui::ViewController&) {
    // One animation object is made on first use and reused; each presentation gives it the newest
    // start view and switches it to present mode.
    if (!cubeAnimation_) cubeAnimation_ = std::make_shared<ZVImageDetailAnimation>();
    cubeAnimation_->snapshotView = transitionStartImageView_;
    cubeAnimation_->isPresent = true;
    return cubeAnimation_;
}

std::shared_ptr<ui::AnimatedTransitioning>
ZVChannelViewController::animationControllerForDismissedController(ui::ViewController&) {
    // Dismissing reuses the same object in dismiss mode; with no object yet, null is returned and
    // no custom animation is given.
    if (!cubeAnimation_) return nullptr;
    cubeAnimation_->isPresent = false;
    return cubeAnimation_;
}

void ZVChannelViewController::onClickVoice(const PostPtr& post) {
    if (!isVisable() || !post) return;
    stopPlayingVideoCell();
    // Only members and the channel's owner get the call screen; anyone else sees the membership
    // prompt, with the inline video already stopped.
    if (!isMembership_ && !isMy_) {
        showMembershipViewSpace();
        return;
    }
    presentViewController(std::make_shared<ZVChannelCallViewController>(post), true);
}

void ZVChannelViewController::onClickReward(const PostPtr& post) {
    if (!isVisable() || !post) return;
    // A post without a reward id opens the detail for id 0.
    auto reward = ZVRewardDetailViewController::initWithRewardId(post->rewardId.value_or(0));
    if (auto nav = navigationController()) nav->pushViewController(reward, true);
}

void ZVChannelViewController::onRewardVoteClick(const PostPtr&) {}

void ZVChannelViewController::onClickAlbumPhoto(const PostPtr& post) {
    if (!isVisable() || !post) return;
    if (auto nav = navigationController())
        nav->pushViewController(ZVAlbumPhotoDetailViewController::initWithPostModel(post), true);
}
