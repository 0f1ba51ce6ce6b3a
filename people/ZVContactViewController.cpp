/*
 * Shows the recommended users in a table with pull-to-refresh and pull-up paging, backed by
 * userRecommendList_. Each refresh or more call on that list yields a request, and the reply must
 * hand it back through apply or fail. Tapping a row opens that user's home page, and a
 * relationship notification from a ZVContactCell updates the matching record. The pop menu routes
 * to a photo choice, ticket or detail publishing, or people search; the photo path goes from an
 * action sheet through an image picker to a picture publishing screen. The story editor callbacks
 * forward to story functions and pop back after an upload.
 */
#include "people/ZVContactViewController.h"

#include "account/AccountManager.h"
#include "account/ZVUserInfoSimpleModel.h"
#include "feed/screens/ZVGridPaging.h"
#include "messaging/ZVMessageManager.h"
#include "messaging/screens/ZVPublishDetailViewController.h"
#include "messaging/screens/ZVPublishPictureViewController.h"
#include "people/UserRecommendServerModel.h"
#include "people/ZVContactCell.h"
#include "people/ZVContactRequestOperator.h"
#include "people/ZVContactSearchViewController.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "settings/AvatarPicking.h"
#include "story/Story.h"
#include "story/StoryEditOutcome.h"
#include "story/StoryManager.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVPermissionTool.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"
#include "wallet/ZVPublishTicketViewController.h"

namespace {
// The positions match the menus_ entries built in viewDidLoad. kZor and kZorvel have no case, so
// choosing them only closes the menu.
enum MenuIndex : long { kZor, kPhoto, kTicket, kZorvel, kDetail, kSearch };
// These are the sheet's button titles. The click handler matches the clicked title against them,
// so the cancel button matches neither and does nothing.
constexpr const char* kTakePhoto = "拍照";
constexpr const char* kFromLibrary = "从相册中选取";
}  // namespace

ZVContactViewController::ZVContactViewController() = default;

ZVContactViewController::~ZVContactViewController() {
    // Unregisters the relationship observer added in viewDidLoad before the object goes away.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void ZVContactViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    auto self = std::static_pointer_cast<ZVContactViewController>(shared_from_this());
    // Flexible width and height keep the table filling the view as the view resizes.
    tableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView_->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    tableView_->registerClass<ZVContactCell>(kCellIdentifier);
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    view()->addSubview(tableView_);
    // The overlay shown here is removed by removeOverlay once the first page is applied or fails.
    ui::ProgressHUD::showHUDAddedTo(tableView_, true);
    loadNewData();

    std::weak_ptr<ZVContactViewController> weak = self;
    // Both blocks capture the screen weakly. The header and footer are subviews of the table it
    // owns, so a strong capture would keep the screen alive.
    header_ = ZVRefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->loadNewData();
    });
    tableView_->addSubview(header_);
    footer_ = ZVRefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->loadMoreData();
    });
    tableView_->addSubview(footer_);

    menus_ = {{"Zor", std::nullopt},    {"照片", std::nullopt}, {"券", std::nullopt},
              {"Zorvel", std::nullopt}, {"详细", std::nullopt}, {"搜索", std::nullopt}};
    // Posts from any ZVContactCell reach this observer, and updateRelationShipAction keeps only
    // the rows of this table.
    foundation::NotificationCenter::defaultCenter().addObserver(
        self, ZVContactCell::kRelationshipNotification,
        &ZVContactViewController::updateRelationShipAction);
}

// ---- Paging

void ZVContactViewController::loadNewData() {
    load(false);
}

void ZVContactViewController::loadMoreData() {
    load(true);
}

// A next page passes the current cursor both to the list's more and to the request; a refresh
// sends none. With no signed-in user, uid 0 is sent.
void ZVContactViewController::load(bool more) {
    std::weak_ptr<ZVContactViewController> weak =
        std::static_pointer_cast<ZVContactViewController>(shared_from_this());
    const auto request = more ? userRecommendList_.more(context_) : userRecommendList_.refresh();
    ZVContactRequestOperator::getRecommendUserListByUid(
        AccountManager::sharedAccountManager().currentUserid().value_or(0), kPageSize,
        more ? context_ : std::nullopt,
        [weak, request, more](std::shared_ptr<UserRecommendListServerModel> page) {
            auto self = weak.lock();
            if (!self) return;
            // A success without a page is reported to the list as a failed request.
            if (page)
                self->apply(request, more, *page);
            else
                self->userRecommendList_.fail(request);
        },
        [weak, request, more](const foundation::Error&) {
            auto self = weak.lock();
            if (!self) return;
            // The list is told first; then the running header or footer is stopped and the overlay
            // is removed.
            self->userRecommendList_.fail(request);
            endFailedPaging(self->header_.get(), self->footer_.get(), more);
            self->removeOverlay();
        });
}

void ZVContactViewController::apply(const ZVPagedUsers::Request& request, bool more,
                                    const UserRecommendListServerModel& page) {
    // apply reports whether the list took the page. When it did not, the reply ends paging like a
    // failure and context_ keeps its old cursor.
    if (!userRecommendList_.apply(request, page.userRecommendServerModels).applied()) {
        endFailedPaging(header_.get(), footer_.get(), more);
        removeOverlay();
        return;
    }
    // The cursor is stored only after the page is taken, so the next pull-up asks for the page
    // that follows this one.
    context_ = page.context;
    tableView_->reloadData();
    // A next page leaves the header alone, and the footer shows from page.hasMore whether more
    // pages remain.
    endPagingControls(more ? nullptr : header_.get(), footer_.get(), page.hasMore);
    removeOverlay();
}

void ZVContactViewController::removeOverlay() {
    // Hides every overlay on the table, including the first-load one from viewDidLoad.
    ui::ProgressHUD::hideAllHUDsForView(tableView_, true);
}

// ---- Table

long ZVContactViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    // The single section's rows come straight from the list, so new rows appear only after apply
    // calls reloadData.
    return static_cast<long>(userRecommendList_.size());
}

std::shared_ptr<ui::TableViewCell> ZVContactViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The bounds check leaves the dequeued cell unfilled when the index path is past the list.
    if (auto contact = std::dynamic_pointer_cast<ZVContactCell>(cell);
        contact && row < userRecommendList_.size())
        contact->updateCellByUserRecommendServerModel(userRecommendList_.items()[row]);
    return cell;
}

std::optional<double> ZVContactViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

std::optional<double> ZVContactViewController::tableViewHeightForHeaderInSection(ui::TableView&,
                                                                                 long) {
    return kHeaderHeight;
}

std::shared_ptr<ui::View> ZVContactViewController::tableViewViewForHeaderInSection(
    ui::TableView& tableView, long) {
    // The label spans the table's width and is built afresh on every call.
    auto label =
        std::make_shared<ui::Label>(gfx::Rect{0, 0, tableView.bounds().width(), kHeaderHeight});
    label->setText(kHeaderText);
    label->setTextColor(colorWithHexColorString("4D4D4E", 1));
    label->setFont(gfx::Font::systemFont(13));
    label->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    return label;
}

void ZVContactViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                               const ui::IndexPath& indexPath) {
    // Deselects without animation, and before the bounds check.
    tableView.deselectRowAtIndexPath(indexPath, false);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= userRecommendList_.size()) return;
    const auto& user = userRecommendList_.items()[row]->userInfoSimple;
    // A record without simple user info opens a home page with no uid.
    push(ZVUserHomeViewController::initWithUid(user ? user->uid : std::nullopt));
}

void ZVContactViewController::push(std::shared_ptr<ui::ViewController> screen) {
    // Nothing happens when the screen is not in a navigation controller.
    if (auto nav = navigationController()) nav->pushViewController(std::move(screen), true);
}

void ZVContactViewController::updateRelationShipAction(
    const foundation::Notification& notification) {
    // Objects that are not a ZVContactCell are ignored.
    auto cell = notification.object.as<ZVContactCell>();
    if (!cell || !tableView_) return;
    // Only a row this table shows: the same cell class serves other screens.
    auto indexPath = tableView_->indexPathForCell(*cell);
    // The path must still map to this very cell, so a cell no longer shown at that path changes
    // nothing.
    if (!indexPath || tableView_->cellForRowAtIndexPath(*indexPath) != cell) return;
    const auto row = static_cast<std::size_t>(indexPath->row);
    if (row >= userRecommendList_.size()) return;
    // Stores the posted value into the record; per the cell's own comment, followAction posts 1 or
    // 0.
    userRecommendList_.items()[row]->relationship =
        notification.userInfo.integerValue("relationship");
}

// ---- Menu

void ZVContactViewController::searchPeopleAction() {
    push(std::make_shared<ZVContactSearchViewController>());
}

void ZVContactViewController::popMenuViewDidSelectedMenuAtIndex(ZVPopMenuView& menu, long index) {
    // The menu view is removed before acting, whatever the index.
    menu.removeFromSuperview();
    switch (index) {
        case kPhoto:
            selectPhotoAction();
            break;
        case kTicket:
            push(std::make_shared<ZVPublishTicketViewController>());
            break;
        case kDetail:
            push(std::make_shared<ZVPublishDetailViewController>());
            break;
        case kSearch:
            searchPeopleAction();
            break;
        default:
            break;
    }
}

// ---- Photo choice

void ZVContactViewController::selectPhotoAction() {
    auto self = std::static_pointer_cast<ZVContactViewController>(shared_from_this());
    // The sheet is kept in photoSheet_ while shown. Its title is empty, its cancel title is 取消 and
    // it has no destructive button.
    photoSheet_ = std::make_shared<ui::ActionSheet>(
        "", std::static_pointer_cast<ui::ActionSheetDelegate>(self), "取消", std::nullopt,
        std::vector<std::string>{kTakePhoto, kFromLibrary});
    photoSheet_->showInView(view());
}

void ZVContactViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet,
                                                              long buttonIndex) {
    // The title is read before photoSheet_ is reset, because actionSheet may be the very sheet
    // that member holds.
    const auto title = actionSheet.buttonTitleAtIndex(buttonIndex);
    photoSheet_.reset();
    auto self = std::static_pointer_cast<ZVContactViewController>(shared_from_this());
    std::weak_ptr<ui::ImagePickerControllerDelegate> delegate =
        std::static_pointer_cast<ui::ImagePickerControllerDelegate>(self);
    if (title == kTakePhoto) {
        // The camera is offered only when it is present and can take photos; otherwise the tap
        // does nothing.
        if (ZVPermissionTool::isCameraAvailable() &&
            ZVPermissionTool::doesCameraSupportTakingPhotos())
            avatarpicking::presentPicker(*this, ui::ImagePickerController::SourceType::Camera,
                                         delegate);
    } else if (title == kFromLibrary) {
        if (ZVPermissionTool::isPhotoLibraryAvailable())
            avatarpicking::presentPicker(*this, ui::ImagePickerController::SourceType::PhotoLibrary,
                                         delegate);
    }
}

void ZVContactViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ui::ImagePickerController& picker, const ui::PickedMediaInfo& info) {
    std::weak_ptr<ZVContactViewController> weak =
        std::static_pointer_cast<ZVContactViewController>(shared_from_this());
    // The image is taken out of info before the dismiss, so the completion block can keep it.
    auto image = info.originalImage;
    // The publishing screen is pushed only after the picker has finished dismissing, and only if
    // this screen still exists.
    picker.dismissViewController(true, [weak, image] {
        auto self = weak.lock();
        if (!self) return;
        auto publish = std::make_shared<ZVPublishPictureViewController>();
        publish->pickImage(image);
        self->push(publish);
    });
}

void ZVContactViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    picker.dismissViewController(true, [] {
        // After a cancel, the status bar goes back to light content.
        ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent, true);
    });
}

// ---- Story editor callbacks

void ZVContactViewController::storyEditFinished(const StoryPtr& story) {
    ::storyEditFinished(story);
}

void ZVContactViewController::storyEditDelete(const StoryPtr& story) {
    storyEditDeleted(story);
}

void ZVContactViewController::storyUpload(const StoryPtr& story) {
    // The story change is finished before the event is sent; then the top screen of the navigation
    // stack is popped.
    StoryManager::sharedStoryManager().finishStoryChange(story);
    ZVMessageManager::sharedInstance().sendEventStory(story, nullptr, nullptr);
    if (auto nav = navigationController()) nav->popViewController(true);
}
