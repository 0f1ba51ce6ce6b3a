/*
 * Runs the identity-check screen: the user takes a selfie holding a card, ticks the terms and
 * submits. initViews lays out a scroll view with a tappable photo area above a bottom block whose
 * parts stack on measured heights. Each camera capture is compressed and written to a new cache
 * file off the main thread, and only the newest capture becomes photoPath_. Commit needs that path
 * and the tick, uploads through the account manager under a progress overlay, and on success tells
 * the delegate and pops the screen.
 */
#include "settings/ZVAuthenticationViewController.h"

#include "account/AccountManager.h"
#include "app/ZVDirectoryManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Text.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "settings/AvatarPicking.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"
#include "ui/UIImage+Extensions.h"
#include "ui/ZVPermissionTool.h"

namespace {

// Layout sizes in points. The photo square is centred in the photo area, (260 - 226) / 2 = 17
// points from its top.
constexpr double kPhotoAreaHeight = 260, kPhotoSide = 226, kBottomHeight = 330;
constexpr double kExampleSide = 107, kContentHeight = 650;
const char* const kInstruction =
    "上传一张拿着写有你的ZorvelID的卡片的自拍照。要求照片清晰，能看清样貌和卡片上的数字。";
// Must appear verbatim inside kInstruction, because instructionText finds it by searching for it.
const char* const kHighlight = "拿着写有你的ZorvelID的卡片";

// A one-button alert with no delegate, used for every refusal on this screen.
void showNotice(const std::string& message) {
    auto alert = std::make_shared<ui::AlertView>("提示", message,
                                                 std::weak_ptr<ui::AlertViewDelegate>(), "好的");
    alert->show();
}

// The instruction with the phrase about the card in its own colour.
gfx::AttributedString instructionText() {
    gfx::AttributedString text(kInstruction, {gfx::Font::systemFont(15), gfx::Color::black()});
    const std::string all = kInstruction;
    const std::size_t at = all.find(kHighlight);
    // The range is given in UTF-16 units, so the byte offset from find is converted. "上传一张" comes
    // before the phrase, giving start 4, and the phrase itself is 17 units long.
    const std::size_t start = foundation::utf16Length(all.substr(0, at));
    gfx::TextAttributes colour;
    colour.foregroundColor = colorWithHexColorString("E96549", 1);
    text.addAttributes(colour, gfx::TextRange{start, foundation::utf16Length(kHighlight)});
    return text;
}

}  // namespace

ZVAuthenticationViewController::ZVAuthenticationViewController() {
    setHidesBottomBarWhenPushed(true);
    setEdgesForExtendedLayout(ui::RectEdge::None);
}

void ZVAuthenticationViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    initViews();
}

void ZVAuthenticationViewController::initViews() {
    auto& root = view();
    const double width = root->bounds().width();
    // The tap closures capture a weak pointer because the views own their recognizers; a strong
    // capture would keep this controller alive through its own views.
    std::weak_ptr<ZVAuthenticationViewController> weak =
        std::static_pointer_cast<ZVAuthenticationViewController>(shared_from_this());

    auto title = std::make_shared<ui::Label>(gfx::Rect{0, 0, 120, 44});
    title->setText("申请认证");
    title->setFont(gfx::Font::boldSystemFont(17));
    // Dark as every title on the app's yellow bar: white would not read there.
    title->setTextColor(colorWithHexColorString("191919", 1));
    title->setTextAlignment(gfx::TextAlignment::Center);
    navigationItem().setTitleView(title);

    scrollView_ = std::make_shared<ui::ScrollView>(root->bounds());
    scrollView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                     ui::Autoresizing::FlexibleHeight);
    scrollView_->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    // The content height is fixed at kContentHeight rather than derived from the laid-out parts.
    scrollView_->setContentSize({width, kContentHeight});
    root->addSubview(scrollView_);

    photoSpace_ = std::make_shared<ui::View>(gfx::Rect{0, 0, width, kPhotoAreaHeight});
    // The whole photo area opens the camera, not just the image inside it.
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget([weak](ui::GestureRecognizer&) {
        if (auto me = weak.lock()) me->onClickTakePhoto();
    });
    photoSpace_->addGestureRecognizer(tap);
    scrollView_->addSubview(photoSpace_);

    imagePhoto_ = std::make_shared<ui::ImageView>(gfx::Rect{
        (width - kPhotoSide) / 2, (kPhotoAreaHeight - kPhotoSide) / 2, kPhotoSide, kPhotoSide});
    imagePhoto_->setBackgroundColor(colorWithHexColorString("cccccc", 1));
    imagePhoto_->setContentMode(ui::ContentMode::ScaleAspectFill);
    imagePhoto_->layer()->setCornerRadius(8);
    imagePhoto_->setClipsToBounds(true);
    photoSpace_->addSubview(imagePhoto_);

    auto camera = gfx::Image::named("takephoto");
    // Falls back to 40 by 32 when the image is missing so the hint layout still has a size.
    const gfx::Size cameraSize = camera ? camera->size() : gfx::Size{40, 32};
    // The camera image, a 3-point gap and a 17-point label. With the 40 by 32 fallback that totals
    // 52 points, placed at (226 - 52) / 2 = 87 inside the photo.
    const double hintHeight = cameraSize.height + 3 + 17;
    takePhotoSpace_ = std::make_shared<ui::View>(
        gfx::Rect{0, (kPhotoSide - hintHeight) / 2, kPhotoSide, hintHeight});
    takePhoto_ = std::make_shared<ui::ImageView>(
        gfx::Rect{(kPhotoSide - cameraSize.width) / 2, 0, cameraSize.width, cameraSize.height});
    takePhoto_->setImage(camera);
    takePhotoSpace_->addSubview(takePhoto_);
    labelTakePhoto_ =
        std::make_shared<ui::Label>(gfx::Rect{0, cameraSize.height + 3, kPhotoSide, 17});
    labelTakePhoto_->setText("拍摄照片");
    labelTakePhoto_->setFont(gfx::Font::systemFont(14));
    labelTakePhoto_->setTextColor(gfx::Color::whiteColor());
    labelTakePhoto_->setTextAlignment(gfx::TextAlignment::Center);
    takePhotoSpace_->addSubview(labelTakePhoto_);
    // The hint sits inside imagePhoto_, so hiding takePhotoSpace_ in showPhoto uncovers the
    // captured picture.
    imagePhoto_->addSubview(takePhotoSpace_);

    auto line = std::make_shared<ui::View>(gfx::Rect{0, kPhotoAreaHeight - 1, width, 1});
    line->setBackgroundColor(colorWithHexColorString("cccccc", 1));
    photoSpace_->addSubview(line);

    bottomSpace_ = std::make_shared<ui::View>(gfx::Rect{0, kPhotoAreaHeight, width, kBottomHeight});
    scrollView_->addSubview(bottomSpace_);
    // Created with zero height, then measured at the same width once the attributed text is set,
    // so the example image can start 13 points below the real text.
    labelBottomInfo_ = std::make_shared<ui::Label>(gfx::Rect{30, 24, width - 60, 0});
    labelBottomInfo_->setNumberOfLines(0);
    labelBottomInfo_->setAttributedText(instructionText());
    const double infoHeight = labelBottomInfo_->sizeThatFits({width - 60, 0}).height;
    labelBottomInfo_->setFrame({30, 24, width - 60, infoHeight});
    bottomSpace_->addSubview(labelBottomInfo_);

    imageExample_ = std::make_shared<ui::ImageView>(
        gfx::Rect{(width - kExampleSide) / 2, 24 + infoHeight + 13, kExampleSide, kExampleSide});
    imageExample_->setImage(gfx::Image::named("mine_authentication_example"));
    imageExample_->setBackgroundColor(colorWithHexColorString("d8d8d8", 1));
    imageExample_->layer()->setBorderWidth(0.5);
    imageExample_->layer()->setBorderColor(colorWithHexColorString("979797", 1));
    imageExample_->layer()->setCornerRadius(6);
    imageExample_->setClipsToBounds(true);
    bottomSpace_->addSubview(imageExample_);

    // Screens at least 590 points tall get a 50-point gap above the terms row; shorter screens get
    // 18.
    const double gap = ui::Screen::main().bounds().height() >= 590 ? 50 : 18;
    auto tick = gfx::Image::named("mine_authentication_select");
    const gfx::Size tickSize = tick ? tick->size() : gfx::Size{18, 18};
    labelAgreeProtocol_ = std::make_shared<ui::Label>();
    labelAgreeProtocol_->setText("同意Zorvel用户服务条款");
    labelAgreeProtocol_->setFont(gfx::Font::systemFont(15));
    labelAgreeProtocol_->setTextColor(gfx::Color::black());
    const gfx::Size labelSize = labelAgreeProtocol_->sizeThatFits({width, 0});
    // The row is as tall as its taller part, and each part is centred vertically in it. Tick and
    // label are centred together across the width with a 5-point gap between them.
    const double rowHeight = std::max(tickSize.height, labelSize.height);
    const double rowWidth = tickSize.width + 5 + labelSize.width;
    const double rowTop = imageExample_->frame().maxY() + gap;
    const double rowLeft = (width - rowWidth) / 2;
    btnAgreeProtocol_ = std::make_shared<ui::Button>(gfx::Rect{
        rowLeft, rowTop + (rowHeight - tickSize.height) / 2, tickSize.width, tickSize.height});
    btnAgreeProtocol_->setImage(tick);
    // Enlarges the small tick's tap area by 5 points above and below and 10 on each side.
    btnAgreeProtocol_->setTouchAreaOutsets(gfx::EdgeInsets{5, 10, 5, 10});
    btnAgreeProtocol_->addTarget(
        std::static_pointer_cast<ZVAuthenticationViewController>(shared_from_this()),
        &ZVAuthenticationViewController::onClickAgreeProtocol, ui::ControlEvents::TouchUpInside);
    bottomSpace_->addSubview(btnAgreeProtocol_);
    labelAgreeProtocol_->setFrame({rowLeft + tickSize.width + 5,
                                   rowTop + (rowHeight - labelSize.height) / 2, labelSize.width,
                                   labelSize.height});
    bottomSpace_->addSubview(labelAgreeProtocol_);

    // The commit control is a tappable view holding a label, placed 18 points below the terms row.
    commitView_ =
        std::make_shared<ui::View>(gfx::Rect{25, rowTop + rowHeight + 18, width - 50, 45});
    commitView_->setBackgroundColor(colorWithHexColorString("fff000", 1));
    commitView_->layer()->setCornerRadius(6);
    labelCommit_ = std::make_shared<ui::Label>(gfx::Rect{0, 0, width - 50, 45});
    labelCommit_->setText("提交审核");
    labelCommit_->setFont(gfx::Font::systemFont(15));
    labelCommit_->setTextColor(colorWithHexColorString("191919", 1));  // readable on yellow
    labelCommit_->setTextAlignment(gfx::TextAlignment::Center);
    commitView_->addSubview(labelCommit_);
    auto commitTap = std::make_shared<ui::TapGestureRecognizer>();
    commitTap->addTarget([weak](ui::GestureRecognizer&) {
        if (auto me = weak.lock()) me->onClickCommit();
    });
    commitView_->addGestureRecognizer(commitTap);
    bottomSpace_->addSubview(commitView_);
}

void ZVAuthenticationViewController::onClickTakePhoto() {
    // Without a usable camera no picker opens, and the notice points the user to the privacy
    // setting.
    if (!ZVPermissionTool::isCameraAvailable() ||
        !ZVPermissionTool::doesCameraSupportTakingPhotos()) {
        showNotice("应用需要访问您的相机。\n请启用相机-设置/隐私/相机");
        return;
    }
    avatarpicking::presentPicker(
        *this, ui::ImagePickerController::SourceType::Camera,
        std::static_pointer_cast<ui::ImagePickerControllerDelegate>(
            std::static_pointer_cast<ZVAuthenticationViewController>(shared_from_this())));
}

void ZVAuthenticationViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ui::ImagePickerController& picker, const ui::PickedMediaInfo& info) {
    // Dismissed before any check so the picker closes even when no image came back.
    picker.dismissViewController(true);
    const gfx::ImagePtr image = info.originalImage;
    if (!image) return;
    std::weak_ptr<ZVAuthenticationViewController> weak =
        std::static_pointer_cast<ZVAuthenticationViewController>(shared_from_this());
    // Each capture gets a new cache file path, so captures never overwrite each other's file.
    const std::string path = ZVDirectoryManager::sharedDirectoryManager().imageCacheNewFile(false);
    // Two captures may be compressed at once: only the latest one is shown.
    const std::uint64_t generation = ++photoGeneration_;
    // A camera picture takes several encodings to fit: kept off the main thread.
    foundation::DispatchQueue::global().async([weak, image, path, generation] {
        // compressToSize aims the JPEG at kPhotoKilobytes. An empty result or a failed write ends
        // here, leaving the previous photo and photoPath_ unchanged.
        const auto jpeg = compressToSize(*image, kPhotoKilobytes);
        const bool written =
            !jpeg.empty() &&
            foundation::FileManager::writeAtomically(
                path, std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
        if (!written) return;
        foundation::DispatchQueue::main().async([weak, image, path, generation] {
            auto me = weak.lock();
            // With captures 1 and 2 both in flight, capture 1's callback sees generation 2
            // whichever finishes first, and deletes its own file, so only capture 2 is shown. If
            // the controller is gone by then, the file is removed too.
            if (me && me->photoGeneration_ == generation)
                me->showPhoto(path, image);
            else
                foundation::FileManager::removeItem(path);
        });
    });
}

void ZVAuthenticationViewController::showPhoto(const std::string& path,
                                               const gfx::ImagePtr& image) {
    // photoPath_ is what onClickCommit uploads; the image shown on screen is the uncompressed
    // capture, not the file's contents.
    photoPath_ = path;
    takePhotoSpace_->setHidden(true);
    imagePhoto_->setImage(image);
}

void ZVAuthenticationViewController::imagePickerControllerDidCancel(
    ui::ImagePickerController& picker) {
    picker.dismissViewController(true);
    // Cancelling also sets the status bar back to light content.
    ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent, true);
}

void ZVAuthenticationViewController::onClickAgreeProtocol() {
    // Each tap flips the flag and swaps the tick image to match it.
    isBtnAgreeChecked_ = !isBtnAgreeChecked_;
    btnAgreeProtocol_->setImage(gfx::Image::named(
        isBtnAgreeChecked_ ? "mine_authentication_select_check" : "mine_authentication_select"));
}

void ZVAuthenticationViewController::onClickCommit() {
    // The selfie is checked before the terms, so a user missing both is asked for the photo first.
    if (isNull(photoPath_)) {
        showNotice("请提供自拍照");
        return;
    }
    if (!isBtnAgreeChecked_) {
        showNotice("请阅读并同意服务条款");
        return;
    }
    auto hud = ui::ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ui::ProgressHUD::Mode::Determinate);
    hud->setLabelText("资料上传中");
    std::weak_ptr<ZVAuthenticationViewController> weak =
        std::static_pointer_cast<ZVAuthenticationViewController>(shared_from_this());
    // The callbacks hold the overlay only weakly; once it is gone from the view, they skip
    // touching it.
    std::weak_ptr<ui::ProgressHUD> weakHud = hud;
    // On success the overlay switches to text. After kMessageSeconds it hides, the delegate
    // receives onAuthenticationCommit and the screen pops, in that order.
    AccountManager::sharedAccountManager().authentication(
        photoPath_,
        [weak, weakHud] {
            if (auto h = weakHud.lock()) {
                h->setMode(ui::ProgressHUD::Mode::Text);
                h->setLabelText("提交成功，请耐心等候");
            }
            foundation::dispatchAfter(kMessageSeconds, foundation::DispatchQueue::main(),
                                      [weak, weakHud] {
                                          if (auto h = weakHud.lock()) h->hide(true);
                                          auto me = weak.lock();
                                          if (!me) return;
                                          // The delegate is told before the pop, while this
                                          // controller is still on the navigation stack.
                                          if (auto d = me->delegate()) d->onAuthenticationCommit();
                                          me->endVC();
                                      });
        },
        [weakHud](const foundation::Error& error) {
            // On failure the error code shows for kMessageSeconds; the screen stays open with the
            // photo, so the user can submit again.
            auto h = weakHud.lock();
            if (!h) return;
            h->setMode(ui::ProgressHUD::Mode::Text);
            h->setLabelText("提交失败，错误:" + std::to_string(error.code));
            h->hide(true, kMessageSeconds);
        });
}

void ZVAuthenticationViewController::endVC() {
    // Pops only when the screen sits in a navigation controller.
    if (auto nav = navigationController()) nav->popViewController(true);
}
