/*
 * Runs the profile editing screen, a grouped table whose six rows come from datas_. Tapping a row
 * opens an action sheet, a popup picker or a text editor, and each of their delegate callbacks
 * writes one field of the working copy and reloads the table. The avatar goes from sheet to image
 * picker to cropper, and its JPEG bytes land in avatarData_ asynchronously. The back button runs
 * save, which compares the working copy with the account manager's record: it pops at once when
 * nothing differs, and otherwise sends every field and pops only on success. viewDidLoad sets the
 * messaging manager's voice-forbid state and the destructor clears it.
 */
#include "settings/ZVEditUserInfoViewController.h"

#include "account/AccountManager.h"
#include "app/ZVHelp.h"
#include "media/UIImageView+ZorCache.h"
#include "messaging/ZVMessageManager.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "settings/AvatarPicking.h"
#include "settings/SignUpStyle.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVPermissionTool.h"
#include "ui/ZVTopMessage.h"

namespace {
// Row 0 is 75 points tall and every other row 49; the two limits are handed to the text editor as
// its maximum counts for nickname and signature.
constexpr double kHeadRowHeight = 75, kRowHeight = 49, kHeaderHeight = 12;
constexpr long kNickNameLimit = 15, kSignLimit = 50;
const char* const kCellPhoto = "cellPhoto";
const char* const kCellItem = "cellItem";
}  // namespace

ZVEditUserInfoPhotoCell::ZVEditUserInfoPhotoCell(ui::TableViewCellStyle,
                                                 std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Value1, std::move(reuseIdentifier)) {
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    // A kSide square with a corner radius of half the side and clipping, so the image shows as a
    // circle; its position is set in layoutSubviews.
    head_ = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, kSide, kSide});
    head_->setContentMode(ui::ContentMode::ScaleAspectFill);
    head_->layer()->setCornerRadius(kSide / 2);
    head_->setClipsToBounds(true);
    contentView()->addSubview(head_);
}

void ZVEditUserInfoPhotoCell::updateCellWithImage(const gfx::ImagePtr& image,
                                                  const std::optional<std::string>& url) {
    if (image) {
        head_->setImage(image);
        return;
    }
    // An absent address is passed to the cache loader as an empty string.
    zor_setImageWithURL(head_, url.value_or(""), nullptr, 0, nullptr);
}

void ZVEditUserInfoPhotoCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const gfx::Rect b = contentView()->bounds();
    // Right-aligned and vertically centred: in a 320 by 75 content view the frame is x 260, y 7.5,
    // 60 by 60.
    head_->setFrame({b.width() - kSide, (b.height() - kSide) / 2, kSide, kSide});
}

ZVEditUserInfoViewController::ZVEditUserInfoViewController() {
    setTitle("编辑资料");
    setHidesBottomBarWhenPushed(true);
    setEdgesForExtendedLayout(ui::RectEdge::None);
    // Called from the constructor, so the working copy is the account record as it was when the
    // controller was built.
    initData();
}

ZVEditUserInfoViewController::~ZVEditUserInfoViewController() {
    // Clears the voice-forbid state only when viewDidLoad set it, so a controller whose view never
    // loaded clears nothing.
    if (holdsCallForbid_) ZVMessageManager::sharedInstance().setVoiceDisforbitWhileViewDisappear();
}

void ZVEditUserInfoViewController::initData() {
    // The order here is the row order; the height rule picks the tall row by index 0, which
    // matches the avatar only while kHead stays first.
    datas_ = {{kHead, "头像"},     {kNickName, "名字"}, {kSex, "性别"},
              {kBirthday, "生日"}, {kCity, "城市"},     {kSign, "个性签名"}};
    // With no signed-in record every field stays empty and each row shows an empty value.
    if (auto me = AccountManager::sharedAccountManager().myInfo()) {
        avatarUrl_ = me->avatarUrl;
        nickName_ = me->nickName;
        sex_ = me->sex;
        birthday_ = me->birthday;
        city_ = me->city;
        province_ = me->province;
        sign_ = me->sign;
    }
}

void ZVEditUserInfoViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    auto& root = view();
    // The closures held by the bar button and the tap gesture keep only a weak pointer, so they do
    // not own the controller; self<> needs the controller to be owned by a shared_ptr.
    std::weak_ptr<ZVEditUserInfoViewController> weak = self<ZVEditUserInfoViewController>();
    // Replaces the back control: it calls save, which leaves the screen only when nothing changed
    // or the update succeeded.
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withImage(
        gfx::Image::named("arrowback"), ui::BarButtonItem::Style::Plain, [weak] {
            if (auto me = weak.lock()) me->save();
        }));

    tableView_ = std::make_shared<ui::TableView>(root->bounds(), ui::TableViewStyle::Grouped);
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setSeparatorInset({0, 0, 0, 0});
    tableView_->registerClass<ZVEditUserInfoPhotoCell>(kCellPhoto);
    tableView_->setDataSource(self<ui::TableViewDataSource>());
    tableView_->setDelegate(self<ui::TableViewDelegate>());
    root->addSubview(tableView_);

    // A dim layer over the whole view, added after the table so it lies above it; hidden until the
    // date or city picker opens, and a tap on it closes both pickers.
    popUpBackView_ = std::make_shared<ui::View>(root->bounds());
    popUpBackView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                        ui::Autoresizing::FlexibleHeight);
    popUpBackView_->setBackgroundColor(colorWithHexColorString("585858", 0.5));
    popUpBackView_->setHidden(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget([weak](ui::GestureRecognizer&) {
        if (auto me = weak.lock()) me->hiddenPupupView();
    });
    popUpBackView_->addGestureRecognizer(tap);
    root->addSubview(popUpBackView_);

    ZVMessageManager::sharedInstance().setVoiceForbitWhileViewAppear();
    holdsCallForbid_ = true;
}

void ZVEditUserInfoViewController::reloadData() {
    if (tableView_) tableView_->reloadData();
}

// Display text for a row: absent values and unknown types, including kHead, give an empty string;
// sex and birthday are formatted by ZVHelp.
std::string ZVEditUserInfoViewController::getValueForItemType(long type) const {
    switch (type) {
        case kNickName:
            return nickName_.value_or("");
        case kSex:
            return ZVHelp::getSexString(sex_);
        case kBirthday:
            return ZVHelp::getBirthdayStringWithConstellation(birthday_);
        case kCity:
            return city_.value_or("");
        case kSign:
            return sign_.value_or("");
        default:
            return "";
    }
}

long ZVEditUserInfoViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(datas_.size());
}

std::shared_ptr<ui::TableViewCell> ZVEditUserInfoViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // at() throws on an out-of-range row; the row count is datas_.size(), so table rows stay in
    // range.
    const Item& item = datas_.at(static_cast<std::size_t>(indexPath.row));
    if (item.type == kHead) {
        // The cast relies on kCellPhoto being registered to ZVEditUserInfoPhotoCell in
        // viewDidLoad.
        auto cell = std::dynamic_pointer_cast<ZVEditUserInfoPhotoCell>(
            tableView.dequeueReusableCellWithIdentifier(kCellPhoto, indexPath));
        cell->textLabel()->setText(item.title);
        cell->setSeparatorInset(gfx::EdgeInsets{0, 0, 0, 0});
        // A cropped picture, once chosen, is shown in place of the stored address even before its
        // bytes are uploaded.
        cell->updateCellWithImage(imagePhoto_, avatarUrl_);
        return cell;
    }
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, kCellItem);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSeparatorInset(gfx::EdgeInsets{0, 0, 0, 0});
    cell->textLabel()->setText(item.title);
    cell->detailTextLabel()->setText(getValueForItemType(item.type));
    return cell;
}

std::optional<double> ZVEditUserInfoViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    return indexPath.row == 0 ? kHeadRowHeight : kRowHeight;
}

std::optional<double> ZVEditUserInfoViewController::tableViewHeightForHeaderInSection(
    ui::TableView&, long) {
    return kHeaderHeight;
}

void ZVEditUserInfoViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(datas_.size())) return;
    switch (datas_[static_cast<std::size_t>(indexPath.row)].type) {
        case kHead:
            changeHead();
            break;
        case kNickName:
            changeNickName();
            break;
        case kSex:
            showSexSelectMenu();
            break;
        case kBirthday:
            showBirthdaySelectView();
            break;
        case kCity:
            showCitySelectView();
            break;
        case kSign:
            changeSign();
            break;
    }
}

void ZVEditUserInfoViewController::changeHead() {
    auto sheet =
        std::make_shared<ui::ActionSheet>("", self<ui::ActionSheetDelegate>(), "取消", std::nullopt,
                                          std::vector<std::string>{"拍照", "从相册中选取"});
    // The tag routes the answer in actionSheetClickedButtonAtIndex, where index 0 is the camera
    // and 1 the photo library.
    sheet->setTag(kSheetHead);
    sheet->showInView(view());
}

void ZVEditUserInfoViewController::openTextEdit(int tag, long limit, const std::string& title,
                                                const ZVTextField& working,
                                                const ZVTextField& stored) {
    auto editor = std::make_shared<ZVTextEditViewController>();
    editor->setDelegate(self<ZVTextEditViewDelegate>());
    editor->setTag(tag);
    editor->setLimitCount(limit);
    editor->setTitleText(title);
    // Prefers the working value, then the signed-in value, then an empty string: with nickName_
    // unset and a stored nickname the editor opens on the stored one.
    editor->setOldCaptionText(working ? working : stored ? stored : std::string());
    if (auto nav = navigationController()) nav->pushViewController(editor, true);
}

void ZVEditUserInfoViewController::changeNickName() {
    auto me = AccountManager::sharedAccountManager().myInfo();
    openTextEdit(kEditNickName, kNickNameLimit, "编辑昵称", nickName_,
                 me ? me->nickName : std::nullopt);
}

void ZVEditUserInfoViewController::changeSign() {
    auto me = AccountManager::sharedAccountManager().myInfo();
    openTextEdit(kEditSign, kSignLimit, "编辑签名", sign_, me ? me->sign : std::nullopt);
}

void ZVEditUserInfoViewController::EditViewFinish(ZVTextEditViewController& editor,
                                                  const std::string& text) {
    // The editor's tag says which field the text goes to; any other tag only reloads.
    if (editor.tag() == kEditNickName)
        nickName_ = text;
    else if (editor.tag() == kEditSign)
        sign_ = text;
    reloadData();
}

void ZVEditUserInfoViewController::showSexSelectMenu() {
    auto sheet =
        std::make_shared<ui::ActionSheet>("", self<ui::ActionSheetDelegate>(), "取消", std::nullopt,
                                          std::vector<std::string>{"女", "男"});
    sheet->setTag(kSheetSex);
    sheet->showInView(view());
}

void ZVEditUserInfoViewController::showBirthdaySelectView() {
    // Milliseconds to whole seconds; no birthday opens on the moment 0.
    const foundation::Date start(static_cast<double>(birthday_.value_or(0) / 1000));
    // A new picker replaces any earlier one each time.
    datePicker_ = ZVPopupDatePicker::create("选择生日", start, self<ui::ActionSheetDelegate>());
    datePicker_->setTag(kSheetDate);
    datePicker_->showInView(view());
    popUpBackView_->setHidden(false);
}

void ZVEditUserInfoViewController::showCitySelectView() {
    locateView_ = TSLocateView::create("选择城市", self<ui::ActionSheetDelegate>());
    locateView_->setTag(kSheetCity);
    locateView_->showInView(view());
    popUpBackView_->setHidden(false);
}

void ZVEditUserInfoViewController::hiddenPupupView() {
    popUpBackView_->setHidden(true);
    // Hides whichever picker is open; both stay allocated until the next picker of their kind
    // replaces them.
    if (locateView_) locateView_->hiddenView();
    if (datePicker_) datePicker_->hiddenView();
}

void ZVEditUserInfoViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet,
                                                                   long buttonIndex) {
    switch (sheet.tag()) {
        case kSheetHead:
            if (buttonIndex == 0) {
                // Without a usable camera, or a photo library for index 1, the choice does
                // nothing.
                if (ZVPermissionTool::isCameraAvailable() &&
                    ZVPermissionTool::doesCameraSupportTakingPhotos())
                    avatarpicking::presentPicker(*this,
                                                 ui::ImagePickerController::SourceType::Camera,
                                                 self<ui::ImagePickerControllerDelegate>());
            } else if (buttonIndex == 1) {
                if (ZVPermissionTool::isPhotoLibraryAvailable())
                    avatarpicking::presentPicker(
                        *this, ui::ImagePickerController::SourceType::PhotoLibrary,
                        self<ui::ImagePickerControllerDelegate>());
            }
            break;
        case kSheetSex:
            // Any other index, such as cancel, leaves sex_ unchanged.
            if (buttonIndex == 0 || buttonIndex == 1) {
                sex_ = buttonIndex;
                reloadData();
            }
            break;
        case kSheetDate:
            // Index 1 confirms; the value is stored in milliseconds, matching the division in
            // showBirthdaySelectView. Any index closes the dim layer.
            if (buttonIndex == 1 && datePicker_ && datePicker_->selectedDate()) {
                birthday_ = datePicker_->selectedDate()->milliseconds();
                reloadData();
            }
            popUpBackView_->setHidden(true);
            break;
        case kSheetCity:
            if (buttonIndex == 1 && locateView_) {
                province_ = locateView_->locate().state;
                city_ = locateView_->locate().city;
                reloadData();
            }
            popUpBackView_->setHidden(true);
            break;
        default:
            break;
    }
}

void ZVEditUserInfoViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ui::ImagePickerController& picker, const ui::PickedMediaInfo& info) {
    // The picked original goes to the cropper; its result arrives in imageCropperDidFinished.
    avatarpicking::cropPicked(picker, info.originalImage, self<ui::ViewController>(),
                              self<ui::ImageCropperDelegate>());
}

void ZVEditUserInfoViewController::imagePickerControllerDidCancel(
    ui::ImagePickerController& picker) {
    picker.dismissViewController(true);
}

void ZVEditUserInfoViewController::imageCropperDidFinished(ui::ImageCropperViewController& cropper,
                                                           const gfx::ImagePtr& editedImage) {
    if (!editedImage) return;
    imagePhoto_ = editedImage;
    reloadData();
    std::weak_ptr<ZVEditUserInfoViewController> weak = self<ZVEditUserInfoViewController>();
    // Each crop takes a new generation: if crop 1 and then crop 2 start, crop 1's bytes arriving
    // later see 2 and are dropped, as are bytes arriving after the controller is gone.
    const std::uint64_t generation = ++avatarGeneration_;
    cropper.dismissViewController(true, [weak, editedImage, generation] {
        // Until the bytes arrive the avatar counts as unchanged.
        avatarpicking::encodeJpeg(editedImage, [weak, generation](std::string data) {
            auto me = weak.lock();
            if (me && me->avatarGeneration_ == generation) me->avatarData_ = std::move(data);
        });
    });
}

void ZVEditUserInfoViewController::imageCropperDidCancel(ui::ImageCropperViewController& cropper) {
    cropper.dismissViewController(true);
}

bool ZVEditUserInfoViewController::isDirty(const ZVTextField& stored, const ZVTextField& working) {
    // Text: an unset working value is never dirty, two values isNull treats as null are clean, an
    // unset stored value against a set working one is dirty, else the texts are compared; stored
    // Ann and working Ann gives false.
    if (!working) return false;
    if (isNull(stored) && isNull(working)) return false;
    if (!stored) return true;
    return *stored != *working;
}

bool ZVEditUserInfoViewController::isDirty(const ZVNumberField& stored,
                                           const ZVNumberField& working) {
    // Numbers: when both are set they are compared, otherwise a change is only a set working
    // value; stored unset and working 1 gives true.
    if (stored && working) return *stored != *working;
    return working.has_value();
}

void ZVEditUserInfoViewController::save() {
    auto& manager = AccountManager::sharedAccountManager();
    auto me = manager.myInfo();
    const ZVTextField none;
    const bool changed =
        isDirty(me ? me->nickName : none, nickName_) || isDirty(me ? me->sign : none, sign_) ||
        isDirty(me ? me->province : none, province_) || isDirty(me ? me->city : none, city_) ||
        isDirty(me ? me->sex : ZVNumberField(), sex_) ||
        isDirty(me ? me->birthday : ZVNumberField(), birthday_) || avatarData_.has_value();
    // Nothing differs: the screen closes without a request.
    if (!changed) {
        if (auto nav = navigationController()) nav->popViewController(true);
        return;
    }
    // The progress display stays until one of the two callbacks hides it.
    showProgress(view(), "正在更新用户信息");
    std::weak_ptr<ZVEditUserInfoViewController> weak = self<ZVEditUserInfoViewController>();
    manager.changeUserInfo(
        nickName_, sex_, province_, city_, avatarData_, sign_, birthday_,
        [weak] {
            auto me = weak.lock();
            if (!me) return;
            ui::ProgressHUD::hideHUDForView(me->view(), true);
            if (auto nav = me->navigationController()) nav->popViewController(true);
        },
        [weak](const foundation::Error& error) {
            auto me = weak.lock();
            if (!me) return;
            ui::ProgressHUD::hideHUDForView(me->view(), true);
            // On failure the screen stays with its edits, so the back control can be used to
            // retry.
            ZVTopMessage::showTopMessage(error.text, 1);
        });
}
