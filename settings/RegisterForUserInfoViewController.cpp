/*
 * Builds the profile screen a new account fills in after sign-up: a round avatar button with a
 * badge, nickname, sex and city fields, a done button and a hidden dimming overlay. The sex and
 * city fields never take typing; tapping them opens an action sheet or a city picker, and every
 * choice comes back through actionSheetClickedButtonAtIndex, routed by the sheet's tag. A new
 * avatar goes from the head sheet to the picker, then the cropper, and then into an asynchronous
 * JPEG encode that fills avatarData_. done checks the four values, sends them with changeUserInfo
 * and pops to the root on success. The call hold taken when the view loads is given back in the
 * destructor.
 */
#include "settings/RegisterForUserInfoViewController.h"

#include "account/AccountManager.h"
#include "app/ZVHelp.h"
#include "messaging/ZVMessageManager.h"
#include "platform/foundation/Text.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "settings/AvatarPicking.h"
#include "settings/SignUpStyle.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVPermissionTool.h"
#include "ui/ZVTopMessage.h"

namespace {
// Layout sizes in points. Traced: the avatar spans y 30 to 115, so the fields start at 140, 210
// and 280, and the done button sits at 350.
constexpr double kRowWidth = 250, kRowHeight = 45, kGap = 25, kAvatarSide = 85;
}  // namespace

RegisterForUserInfoViewController::RegisterForUserInfoViewController() {
    setHidesBottomBarWhenPushed(true);
}

RegisterForUserInfoViewController::~RegisterForUserInfoViewController() {
    // The flag is set only in viewDidLoad, so a controller whose view never loaded gives back no
    // hold it did not take.
    if (holdsCallForbid_) ZVMessageManager::sharedInstance().setVoiceDisforbitWhileViewDisappear();
}

void RegisterForUserInfoViewController::initNavigationItem() {
    setTitle("填写个人信息");
    // An empty view in the back control's place: there is no way back.
    navigationItem().setHidesBackButton(true);
    navigationItem().setLeftBarButtonItem(
        ui::BarButtonItem::withCustomView(std::make_shared<ui::View>()));
}

void RegisterForUserInfoViewController::viewDidLoad() {
    auto& root = view();
    setEdgesForExtendedLayout(ui::RectEdge::None);
    root->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    initNavigationItem();
    const gfx::Rect b = root->bounds();
    const double midX = b.width() / 2;
    // shared_from_this needs the controller to be owned by a shared_ptr by the time the view
    // loads; every target and delegate below is this pointer.
    auto me = self<RegisterForUserInfoViewController>();

    headPicture_ = std::make_shared<ui::Button>(
        gfx::Rect{midX - kAvatarSide / 2, 30, kAvatarSide, kAvatarSide});
    // A radius of half the 85-point side turns the square into a circle, and clipping keeps the
    // image inside it.
    headPicture_->layer()->setCornerRadius(kAvatarSide / 2);
    headPicture_->setClipsToBounds(true);
    // Aspect fill plus fill alignment makes any picked image cover the whole circle instead of
    // leaving bars.
    headPicture_->imageView()->setContentMode(ui::ContentMode::ScaleAspectFill);
    headPicture_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Fill);
    headPicture_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Fill);
    // The default picture only fills the button; avatarData_ stays empty, so done still asks for a
    // real avatar.
    setHeadPic(gfx::Image::named("headpic_defult"));
    headPicture_->addTarget(me, &RegisterForUserInfoViewController::changeHead,
                            ui::ControlEvents::TouchUpInside);
    root->addSubview(headPicture_);

    auto badge = gfx::Image::named("account_headerpic_setting");
    // If the asset is missing, a 24-point square keeps the badge frame valid.
    const gfx::Size badgeSize = badge ? badge->size() : gfx::Size{24, 24};
    const gfx::Rect avatar = headPicture_->frame();
    // Puts the badge's bottom-right corner on the avatar's. Example with the 24-point fallback:
    // the avatar ends at midX + 42.5 and at y 115, so the badge sits at midX + 18.5, y 91.
    headTipPicture_ = std::make_shared<ui::Button>(gfx::Rect{avatar.maxX() - badgeSize.width,
                                                             avatar.maxY() - badgeSize.height,
                                                             badgeSize.width, badgeSize.height});
    headTipPicture_->setImage(badge);
    // The badge sends to the same action as the avatar, so tapping either one opens the head
    // sheet.
    headTipPicture_->addTarget(me, &RegisterForUserInfoViewController::changeHead,
                               ui::ControlEvents::TouchUpInside);
    root->addSubview(headTipPicture_);

    double top = avatar.maxY() + kGap;
    // top is captured by reference, so each call places its field at the current top and moves it
    // down 70 points; the order of the calls sets the order on screen.
    auto addField = [&](const char* label) {
        auto field = std::make_shared<ZVRegisterTextField>(std::nullopt, label);
        field->setFrame({midX - kRowWidth / 2, top, kRowWidth, kRowHeight});
        // Every field reports to this controller, which lets textFieldShouldBeginEditing intercept
        // the sex and city fields.
        field->textField()->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(me));
        root->addSubview(field);
        top += kRowHeight + kGap;
        return field;
    };
    textFieldNickName_ = addField("昵称");
    // Only the nickname has a Next key and a length trim; the other two fields are filled from
    // pickers.
    textFieldNickName_->textField()->setReturnKeyType(ui::ReturnKeyType::Next);
    textFieldNickName_->textField()->addTarget(
        me, &RegisterForUserInfoViewController::textFieldDidChange,
        ui::ControlEvents::EditingChanged);
    textFieldSex_ = addField("性别");
    textFieldCity_ = addField("城市");

    // top has been advanced past all three fields, so the button lands at 350.
    btnDone_ = makeYellowButton("完成", {midX - kRowWidth / 2, top, kRowWidth, kRowHeight});
    btnDone_->addTarget(me, &RegisterForUserInfoViewController::done,
                        ui::ControlEvents::TouchUpInside);
    root->addSubview(btnDone_);

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(me, &RegisterForUserInfoViewController::keyboardHide);
    // Taps still reach buttons and fields while the recognizer also drops the keyboard.
    tap->setCancelsTouchesInView(false);
    root->addGestureRecognizer(tap);

    // It covers the whole view and resizes with it. Because it is added last, it sits above every
    // other subview while the city picker is shown.
    popUpBackView_ = std::make_shared<ui::View>(b);
    popUpBackView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                        ui::Autoresizing::FlexibleHeight);
    popUpBackView_->setBackgroundColor(colorWithHexColorString("585858", 0.5));
    popUpBackView_->setHidden(true);
    root->addSubview(popUpBackView_);

    // The flag records that this controller holds the hold, so the destructor gives it back once.
    ZVMessageManager::sharedInstance().setVoiceForbitWhileViewAppear();
    holdsCallForbid_ = true;
}

void RegisterForUserInfoViewController::setHeadPic(const gfx::ImagePtr& image) {
    headPicture_->setImage(image);
}

void RegisterForUserInfoViewController::textFieldDidChange(ui::TextField& textField) {
    // Length is counted in UTF-16 units, the unit of kNickNameLimit: 16 units are cut to 15, and
    // text of 15 or fewer is left untouched.
    const std::string text = textField.text();
    // Cut before a surrogate pair rather than through it.
    if (foundation::utf16Length(text) > kNickNameLimit)
        textField.setText(foundation::utf16Prefix(text, kNickNameLimit));
}

void RegisterForUserInfoViewController::keyboardHide(ui::GestureRecognizer&) {
    // Only the nickname can hold the keyboard, because the sex and city fields always refuse to
    // begin editing.
    textFieldNickName_->textField()->resignFirstResponder();
}

bool RegisterForUserInfoViewController::textFieldShouldBeginEditing(ui::TextField& textField) {
    // Returning false keeps the keyboard off these fields; their text is set only by the picker
    // callbacks.
    if (&textField == textFieldSex_->textField().get()) {
        showSexSelectMenu();
        return false;
    }
    if (&textField == textFieldCity_->textField().get()) {
        showCitySelectView();
        return false;
    }
    return true;
}

bool RegisterForUserInfoViewController::textFieldShouldReturn(ui::TextField& textField) {
    // The return key on the nickname opens the sex menu next. Every field returns false.
    if (&textField == textFieldNickName_->textField().get()) showSexSelectMenu();
    return false;
}

void RegisterForUserInfoViewController::showSexSelectMenu() {
    textFieldNickName_->textField()->resignFirstResponder();
    // The two choices are offered in this order; the callback stores whichever index comes back.
    auto sheet = std::make_shared<ui::ActionSheet>(
        "", std::static_pointer_cast<ui::ActionSheetDelegate>(self<ui::ActionSheetDelegate>()),
        "取消", std::nullopt, std::vector<std::string>{"女", "男"});
    // All three sheets share one delegate, so the tag is the only way the callback tells them
    // apart.
    sheet->setTag(kTagSex);
    sheet->showInView(view());
}

void RegisterForUserInfoViewController::showCitySelectView() {
    textFieldNickName_->textField()->resignFirstResponder();
    // Kept in a member because the callback reads the chosen place from it; each opening replaces
    // it.
    locateView_ = TSLocateView::create("选择城市", self<ui::ActionSheetDelegate>());
    locateView_->setTag(kTagCity);
    locateView_->showInView(view());
    // The overlay is hidden again in the kTagCity case, whichever button closes the picker.
    popUpBackView_->setHidden(false);
}

void RegisterForUserInfoViewController::changeHead() {
    textFieldNickName_->textField()->resignFirstResponder();
    auto sheet =
        std::make_shared<ui::ActionSheet>("", self<ui::ActionSheetDelegate>(), "取消", std::nullopt,
                                          std::vector<std::string>{"拍照", "从相册中选取"});
    sheet->setTag(kTagHead);
    sheet->showInView(view());
}

void RegisterForUserInfoViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet,
                                                                        long buttonIndex) {
    switch (sheet.tag()) {
        case kTagSex:
            if (buttonIndex == 0 || buttonIndex == 1) {
                // numSex_ stays empty until index 0 or 1 is picked, which lets done tell that no
                // choice was made; any other index leaves it as it was.
                numSex_ = buttonIndex;
                textFieldSex_->textField()->setText(ZVHelp::getSexString(numSex_));
            }
            break;
        case kTagCity:
            // Only index 1 reads the place. Both parts are optional and shown joined by "-", so a
            // missing city shows as the state followed by "-". done rejects the pair if either
            // part is missing.
            if (buttonIndex == 1 && locateView_) {
                const TSLocation& place = locateView_->locate();
                province_ = place.state;
                city_ = place.city;
                textFieldCity_->textField()->setText(place.state.value_or("") + "-" +
                                                     place.city.value_or(""));
            }
            // Runs for every button, including the one that keeps the old place.
            popUpBackView_->setHidden(true);
            break;
        case kTagHead:
            if (buttonIndex == 0) {
                // The camera is used only if both checks pass; otherwise the tap does nothing.
                if (ZVPermissionTool::isCameraAvailable() &&
                    ZVPermissionTool::doesCameraSupportTakingPhotos())
                    pickFromSource(ui::ImagePickerController::SourceType::Camera);
            } else if (buttonIndex == 1) {
                if (ZVPermissionTool::isPhotoLibraryAvailable())
                    pickFromSource(ui::ImagePickerController::SourceType::PhotoLibrary);
            }
            break;
        default:
            break;
    }
}

void RegisterForUserInfoViewController::pickFromSource(
    ui::ImagePickerController::SourceType source) {
    // This controller is the picker's delegate, so the picked image comes back to
    // imagePickerControllerDidFinishPickingMediaWithInfo.
    avatarpicking::presentPicker(*this, source, self<ui::ImagePickerControllerDelegate>());
}

void RegisterForUserInfoViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ui::ImagePickerController& picker, const ui::PickedMediaInfo& info) {
    // The original, unedited image goes to the cropper, and its result comes back to
    // imageCropperDidFinished.
    avatarpicking::cropPicked(picker, info.originalImage, self<ui::ViewController>(),
                              self<ui::ImageCropperDelegate>());
}

void RegisterForUserInfoViewController::imagePickerControllerDidCancel(
    ui::ImagePickerController& picker) {
    // Cancelling leaves the avatar and avatarData_ as they were.
    picker.dismissViewController(true);
}

void RegisterForUserInfoViewController::imageCropperDidFinished(
    ui::ImageCropperViewController& cropper, const gfx::ImagePtr& editedImage) {
    // Held weakly so a pending dismissal or encode does not keep a popped screen alive.
    std::weak_ptr<RegisterForUserInfoViewController> weak =
        self<RegisterForUserInfoViewController>();
    cropper.dismissViewController(true, [weak, editedImage] {
        auto me = weak.lock();
        // A null crop leaves both the shown avatar and the stored data unchanged.
        if (!me || !editedImage) return;
        me->setHeadPic(editedImage);
        // Example: crop A takes generation 1 and crop B takes 2. If A's encode finishes after B's,
        // 1 no longer matches 2 and A's bytes are dropped.
        const std::uint64_t generation = ++me->avatarGeneration_;
        // The new picture shows at once, but avatarData_ changes only when encoding calls back.
        // Until then done sees either no avatar or the previous crop's bytes.
        avatarpicking::encodeJpeg(editedImage, [weak, generation](std::string data) {
            auto me = weak.lock();
            if (me && me->avatarGeneration_ == generation) me->avatarData_ = std::move(data);
        });
    });
}

void RegisterForUserInfoViewController::imageCropperDidCancel(
    ui::ImageCropperViewController& cropper) {
    cropper.dismissViewController(true);
}

void RegisterForUserInfoViewController::done() {
    const std::string nickName = textFieldNickName_->textField()->text();
    const char* problem = nullptr;
    // Only the first failing check is reported. An empty nickname with no sex chosen shows just
    // the nickname message.
    if (isNull(nickName))
        problem = "昵称不能为空";
    else if (!numSex_)
        problem = "性别不能为空";
    else if (isNull(province_) || isNull(city_))
        problem = "城市不能为空";
    else if (!avatarData_)
        problem = "必须设置一个头像";
    if (problem) {
        ZVTopMessage::showTopMessage(problem, 1);
        return;
    }
    // Both callbacks hide this progress view.
    showProgress(view(), "请稍等");
    std::weak_ptr<RegisterForUserInfoViewController> weak =
        self<RegisterForUserInfoViewController>();
    // Each callback re-locks the weak pointer, so a result that arrives after the screen is gone
    // is dropped.
    AccountManager::sharedAccountManager().changeUserInfo(
        nickName, numSex_, province_, city_, avatarData_, std::nullopt, std::nullopt,
        [weak] {
            auto me = weak.lock();
            if (!me) return;
            ui::ProgressHUD::hideHUDForView(me->view(), true);
            // Success leaves the screen by popping to the root, since there is no back control.
            me->endView();
        },
        [weak](const foundation::Error& error) {
            auto me = weak.lock();
            if (!me) return;
            ui::ProgressHUD::hideHUDForView(me->view(), true);
            ZVTopMessage::showTopMessage(error.text, 1);
        });
}

void RegisterForUserInfoViewController::endView() {
    // The pop is not animated; without a navigation controller nothing happens.
    if (auto nav = navigationController()) nav->popToRootViewController(false);
}
