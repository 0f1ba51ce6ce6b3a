/*
 * Builds the video publish screen over a remix draft. The scrollable page holds the cover (tap it
 * to choose a frame), a description editor with placeholder and 140-unit counter, link and price
 * option buttons, and a draft button at the bottom. Link and price choices are written to the
 * remix at once and saved with updateRemixDraft; saving the draft also stores the cover, title and
 * status. Unless the draft already has a cover, one is made in the background from the frame at 0.
 * A frame chosen in the cover chooser replaces that file in place. Publishing needs the cover file
 * to exist. It hands everything to ZVPostChannelManager, dismisses the recording stack, posts
 * NotificationVideoPublish and pops this screen.
 */
#include "publish/ZVVideoPublishViewController.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "camera/ZVRemix.h"
#include "camera/ZVVideoTools.h"
#include "feed/ZVPostChannelManager.h"
#include "paid/ZVPriceSelectView.h"
#include "platform/av/Asset.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UUID.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SavedPhotosAlbum.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "publish/ZVComposeText.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"

namespace fs = std::filesystem;

namespace {

constexpr double kCoverSide = 110;
constexpr double kButtonHeight = 27;
constexpr double kCounterInset = 9;
// Serves both as the margin above the bottom edge and as the gap below the price button.
constexpr double kDraftBottom = 40;
constexpr double kDraftHeight = 18;
// Room under the draft button when the screen is short, so it can be scrolled clear.
constexpr double kBottomRoom = 40;

// For example, 10 units gives "10/140".
std::string counterText(std::size_t length) {
    return std::to_string(length) + "/" + std::to_string(ZVVideoPublishViewController::kMaxLength);
}

// The look the link and price buttons share.
std::shared_ptr<ui::Button> makeOptionButton(const char* title, const char* image) {
    // The selected state uses the image named with "_highlight" appended, and an orange title. The
    // width stays 0 until styleOptionButton sets it.
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setTitle(title);
    button->setImage(gfx::Image::named(image));
    button->setImage(gfx::Image::named(std::string(image) + "_highlight"),
                     ui::ControlState::Selected);
    button->setTitleColor(colorWithHexColorString("4b4b4b", 1));
    button->setTitleColor(colorWithHexColorString("ff800f", 1), ui::ControlState::Selected);
    button->titleLabel()->setFont(gfx::Font::systemFont(12));
    button->layer()->setBorderColor(colorWithHexColorString("ffc296", 1));
    // Half of kButtonHeight (27), which gives fully rounded ends.
    button->layer()->setCornerRadius(13.5);
    button->setTitleEdgeInsets({0, 5, 0, 0});
    return button;
}

// Selected: light orange with a border; otherwise grey without. The width follows the title.
void styleOptionButton(ui::Button& button, bool selected, const std::string& title) {
    button.setSelected(selected);
    button.setBackgroundColor(colorWithHexColorString(selected ? "fef2e6" : "dcdcdc", 1));
    button.layer()->setBorderWidth(selected ? 0.5 : 0);
    button.setTitle(title, ui::ControlState::Normal);
    button.setTitle(title, ui::ControlState::Selected);
    const double titleWidth = button.titleLabel()->sizeThatFits({1000, kButtonHeight}).width;
    const gfx::ImagePtr image = button.currentImage();
    const double imageWidth = image ? image->size().width : 0;
    gfx::Rect f = button.frame();
    // The width is the image plus the title plus 29 points; a 14-point image and a 48-point title
    // give 91.
    f.size.width = imageWidth + titleWidth + 29;
    button.setFrame(f);
}

// Puts `from` in place of `to` in one step, so `to` is either the old file or the new one.
bool replaceFile(const fs::path& from, const fs::path& to) {
    // The error_code overloads are used so that no filesystem call throws.
    std::error_code error;
    fs::rename(from, to, error);
    if (!error) return true;
    // Another file system: a whole copy beside the target, then a rename over it.
    const fs::path beside = foundation::FileManager::temporaryPathBeside(to);
    // `from` is left where it was when the copy fails.
    if (!fs::copy_file(from, beside, error)) return false;
    fs::rename(beside, to, error);
    if (error) {
        // The copy is removed and `from` kept, so the caller still owns the chosen file.
        fs::remove(beside, error);
        return false;
    }
    // A failure to remove the source is ignored; the target already holds the new file.
    fs::remove(from, error);
    return true;
}

}  // namespace

// The background tap closes the keyboard; a tap on the text view is the text view's own.
struct ZVVideoPublishViewController::TouchOutside : ui::GestureRecognizerDelegate {
    // Weak, so the filter does not keep the text view alive. Until it is set, or once the view is
    // gone, every touch passes.
    std::weak_ptr<ui::View> inside;
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&,
                                             const ui::Touch& touch) override {
        auto view = touch.view();
        auto target = inside.lock();
        // Refuses touches on the text view or anything inside it. Any other touch reaches the
        // background tap.
        return !(view && target && (view == target || view->isDescendantOfView(target.get())));
    }
};

// remix_ is dereferenced throughout without a check, so it must not be null.
ZVVideoPublishViewController::ZVVideoPublishViewController(std::string videoFilePath,
                                                           std::shared_ptr<ZVRemix> remix)
    : videoFilePath_(std::move(videoFilePath)), remix_(std::move(remix)) {}

void ZVVideoPublishViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    auto self = std::static_pointer_cast<ZVVideoPublishViewController>(shared_from_this());
    setTitle("发视频");
    auto publish = ui::BarButtonItem::withTitle("发布", ui::BarButtonItem::Style::Plain, {});
    publish->setTarget(self, &ZVVideoPublishViewController::onCommit);
    navigationItem().setRightBarButtonItem(publish);
    view()->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    // initViews must come before initThumbnailImage, whose completion sets the image on
    // coverImageView_.
    initViews();
    initThumbnailImage();
}

void ZVVideoPublishViewController::initViews() {
    auto self = std::static_pointer_cast<ZVVideoPublishViewController>(shared_from_this());
    std::weak_ptr<ZVVideoPublishViewController> weak = self;
    // Builds a tap recognizer that calls a member through a weak pointer, so the recognizers never
    // keep the screen alive.
    auto onTap = [weak](void (ZVVideoPublishViewController::*action)()) {
        return std::make_shared<ui::TapGestureRecognizer>([weak, action](ui::GestureRecognizer&) {
            if (auto s = weak.lock()) ((*s).*action)();
        });
    };
    const gfx::Rect bounds = view()->bounds();
    const double W = bounds.width();

    // Fills the view and follows its size; viewDidLayoutSubviews then re-places the draft button
    // against the new bounds.
    backgroundScrollView_ = std::make_shared<ui::ScrollView>(bounds);
    backgroundScrollView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                               ui::Autoresizing::FlexibleHeight);
    backgroundScrollView_->setAlwaysBounceVertical(true);
    auto hideTap = onTap(&ZVVideoPublishViewController::textViewHideForClick);
    backgroundTapFilter_ = std::make_shared<TouchOutside>();
    hideTap->setDelegate(backgroundTapFilter_);
    backgroundScrollView_->addGestureRecognizer(hideTap);
    view()->addSubview(backgroundScrollView_);

    coverImageView_ = std::make_shared<ui::ImageView>(
        gfx::Rect{(W - kCoverSide) / 2, 15, kCoverSide, kCoverSide});
    coverImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    coverImageView_->setClipsToBounds(true);
    coverImageView_->setUserInteractionEnabled(true);
    coverImageView_->addGestureRecognizer(onTap(&ZVVideoPublishViewController::onCoverImageClick));
    auto strip = std::make_shared<ui::View>(gfx::Rect{0, kCoverSide - 20, kCoverSide, 20});
    strip->setBackgroundColor(gfx::Color::black().withAlpha(0.5));
    auto stripLabel = std::make_shared<ui::Label>(strip->bounds());
    stripLabel->setText("设置封面");
    stripLabel->setTextColor(gfx::Color::whiteColor());
    stripLabel->setFont(gfx::Font::systemFont(12));
    stripLabel->setTextAlignment(gfx::TextAlignment::Center);
    strip->addSubview(stripLabel);
    coverImageView_->addSubview(strip);
    // The draft's own cover is shown when it has a path; otherwise a placeholder is shown until
    // the frame-0 still arrives.
    const auto& coverPath = remix_->coverPath();
    coverImageView_->setImage(!isNull(coverPath) ? gfx::Image::fromFile(*coverPath)
                                                 : gfx::Image::named("pic_placeholder"));
    backgroundScrollView_->addSubview(coverImageView_);

    // Placed 14 points below the cover and 117 tall. The text view sits 9 points inside it.
    textEditSpace_ = std::make_shared<ui::View>(
        gfx::Rect{12, coverImageView_->frame().maxY() + 14, W - 24, 117});
    textEditSpace_->setBackgroundColor(gfx::Color::whiteColor());
    textEditSpace_->layer()->setCornerRadius(5);
    backgroundScrollView_->addSubview(textEditSpace_);
    const gfx::Rect box = textEditSpace_->bounds();
    textView_ =
        std::make_shared<ui::TextView>(gfx::Rect{9, 9, box.width() - 18, box.height() - 18});
    textView_->setFont(gfx::Font::systemFont(15));
    textView_->setTextColor(colorWithHexColorString("191919", 1));
    textView_->traits().returnKeyType = ui::ReturnKeyType::Done;
    textView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self));
    textEditSpace_->addSubview(textView_);

    // Placed 6 points inside the text view, which sits at 9,9 in the same box.
    labelPlaceholder_ = std::make_shared<ui::Label>(gfx::Rect{15, 15, 0, 0});
    labelPlaceholder_->setText("添加文字描述");
    labelPlaceholder_->setTextColor(colorWithHexColorString("B5B5B5", 1));
    labelPlaceholder_->setFont(gfx::Font::systemFont(15));
    labelPlaceholder_->setBackgroundColor(gfx::Color::clear());
    labelPlaceholder_->setEnabled(false);
    labelPlaceholder_->setUserInteractionEnabled(false);
    labelPlaceholder_->sizeToFit();
    textEditSpace_->addSubview(labelPlaceholder_);

    labelCharCount_ = std::make_shared<ui::Label>();
    labelCharCount_->setText(counterText(0));
    labelCharCount_->setTextColor(colorWithHexColorString("a0a0a0", 1));
    labelCharCount_->setFont(gfx::Font::systemFont(12));
    labelCharCount_->setBackgroundColor(gfx::Color::clear());
    labelCharCount_->setEnabled(false);
    labelCharCount_->setUserInteractionEnabled(false);
    textEditSpace_->addSubview(labelCharCount_);

    buttonAddLink_ = makeOptionButton("添加链接", "videopost_link");
    // Frames start 0 wide; updateButtonAddLink and updateButtonAddPrice give the real widths at
    // the end of initViews.
    buttonAddLink_->setFrame({12, textEditSpace_->frame().maxY() + 15, 0, kButtonHeight});
    buttonAddLink_->addTarget(
        [weak](ui::Control&) {
            if (auto s = weak.lock()) s->addLinkAction();
        },
        ui::ControlEvents::TouchUpInside);
    backgroundScrollView_->addSubview(buttonAddLink_);

    buttonAddPrice_ = makeOptionButton("解锁设定", "videopost_lock");
    buttonAddPrice_->setFrame({12, buttonAddLink_->frame().maxY() + 15, 0, kButtonHeight});
    buttonAddPrice_->addTarget(
        [weak](ui::Control&) {
            if (auto s = weak.lock()) s->addPriceAction();
        },
        ui::ControlEvents::TouchUpInside);
    imageViewBean_ = std::make_shared<ui::ImageView>(gfx::Image::named("bean"));
    buttonAddPrice_->addSubview(imageViewBean_);
    backgroundScrollView_->addSubview(buttonAddPrice_);

    btnDraft_ = ui::Button::buttonWithType(ui::ButtonType::System);
    btnDraft_->setTitle("保存草稿箱");
    btnDraft_->addTarget(
        [weak](ui::Control&) {
            if (auto s = weak.lock()) s->saveDraft();
        },
        ui::ControlEvents::TouchUpInside);
    backgroundScrollView_->addSubview(btnDraft_);
    // Only set here, once textView_ exists; until then the filter let every touch through.
    backgroundTapFilter_->inside = textView_;
    // Must follow the price button's frame, which sets the lowest point the draft button may sit
    // at.
    placeDraftButton();

    if (!isNull(remix_->title())) {
        textView_->setText(*remix_->title());
        labelPlaceholder_->setText("");
        // The counter counts UTF-16 units of the reopened title. A 10-character title shows
        // "10/140".
        labelCharCount_->setText(counterText(foundation::utf16Length(*remix_->title())));
    }
    // These run after the texts are set, because every width below depends on them.
    placeCounter();
    updateButtonAddLink();
    updateButtonAddPrice();
}

void ZVVideoPublishViewController::viewDidLayoutSubviews() {
    ZVBaseViewController::viewDidLayoutSubviews();
    placeDraftButton();
}

// At the bottom of the view; on a short screen below the price button, with room to scroll to.
void ZVVideoPublishViewController::placeDraftButton() {
    const gfx::Rect bounds = backgroundScrollView_->bounds();
    // With H 667, the button sits at 667−58 = 609. With the price button ending at 340 and H 400,
    // the limit 340+40 = 380 wins, and the content height becomes 380+18+40 = 438, so the page
    // scrolls.
    const double y = std::max(bounds.height() - kDraftBottom - kDraftHeight,
                              buttonAddPrice_->frame().maxY() + kDraftBottom);
    btnDraft_->setFrame({12, y, bounds.width() - 24, kDraftHeight});
    backgroundScrollView_->setContentSize(
        {bounds.width(), std::max(bounds.height(), btnDraft_->frame().maxY() + kBottomRoom)});
}

// A library video is part of its draft: it moves into the draft's directory, beside the cover,
// so that the draft opens with it again and its files go together. A recorded draft reopens on
// its clips and keeps no imported video.
void ZVVideoPublishViewController::keepImportedVideo() {
    // With no recorded clips, the video is moved into the draft's media directory under a new UUID
    // name that keeps its extension; videoFilePath_ and the remix's imported path follow it. It
    // returns with nothing changed when there is no path, when the video is already the kept file
    // (so repeat calls do nothing), or when the move fails. With clips, keep stays empty, so the
    // path is cleared.
    const auto kept = remix_->importedVideoPath();
    std::optional<std::string> keep;
    if (remix_->videos().empty()) {
        // Called from both popups and from saveDraft, so this early return keeps repeat calls from
        // moving anything twice.
        if (videoFilePath_.empty() || (kept && *kept == videoFilePath_)) return;
        const fs::path target =
            fs::path(remix_->mediaDirectory()) /
            (foundation::UUID::create() + fs::path(videoFilePath_).extension().string());
        if (!replaceFile(videoFilePath_, target)) return;
        videoFilePath_ = target.string();
        keep = videoFilePath_;
    }
    // A recorded draft, or another import on the same record screen, drops the one kept before.
    if (kept) foundation::FileManager::removeItem(*kept);
    remix_->setImportedVideoPath(keep);
}

// Each call gives a fresh UUID-named JPEG path in the draft's media directory, so it never
// overwrites an existing cover.
std::string ZVVideoPublishViewController::newCoverPath() const {
    return (fs::path(remix_->mediaDirectory()) / (foundation::UUID::create() + ".jpg")).string();
}

void ZVVideoPublishViewController::initThumbnailImage() {
    // A draft with a cover adopts that file, and nothing is generated.
    if (!isNull(remix_->coverPath())) {
        coverFilePath_ = *remix_->coverPath();
        coverReady_ = true;
        return;
    }
    if (videoFilePath_.empty()) {
        coverReady_ = true;
        return;
    }
    // The path is fixed before the request, so the completion writes and adopts the same file.
    const std::string path = newCoverPath();
    std::weak_ptr<ZVVideoPublishViewController> weak =
        std::static_pointer_cast<ZVVideoPublishViewController>(shared_from_this());
    ZVVideoTools::thumbnailImageForVideo(
        videoFilePath_, 0, [weak, path](gfx::ImagePtr image, std::optional<foundation::Error>) {
            // The write happens on the completion's thread. onCommit checks that the file exists,
            // so a write that failed ends in the cover alert.
            if (image)
                if (const auto data = image->jpegData(1.0))
                    foundation::FileManager::writeAtomically(
                        path, std::string_view(reinterpret_cast<const char*>(data->data()),
                                               data->size()));
            foundation::DispatchQueue::main().async([weak, path, image] {
                auto s = weak.lock();
                if (!s) return;
                s->coverReady_ = true;
                // Without a still the placeholder stays and no cover path is set.
                if (!image) return;
                s->coverImageView_->setImage(image);
                // A frame chosen meanwhile already took its own place.
                if (s->coverFilePath_.empty()) s->coverFilePath_ = path;
            });
        });
}

// Placed in textEditSpace_ coordinates, 9 points from the box's bottom-right. In a 351×117 box, a
// 40×14 counter goes to 302,94.
void ZVVideoPublishViewController::placeCounter() {
    labelCharCount_->sizeToFit();
    const gfx::Rect box = textEditSpace_->bounds();
    const gfx::Size size = labelCharCount_->frame().size;
    labelCharCount_->setFrame({box.maxX() - kCounterInset - size.width,
                               box.maxY() - kCounterInset - size.height, size.width, size.height});
}

void ZVVideoPublishViewController::updateButtonAddLink() {
    // Selected when the draft has a link. The title then becomes the link's description, or empty
    // if there is none.
    const bool selected = !isNull(remix_->outsideLink());
    styleOptionButton(*buttonAddLink_, selected,
                      selected ? remix_->outsideLinkDesc().value_or("") : "添加链接");
}

void ZVVideoPublishViewController::updateButtonAddPrice() {
    const long long price = remix_->price();
    // A negative price means none set; 0 reads "免费".
    const bool selected = price >= 0;
    std::string title = "解锁设定";
    // For example, 30 becomes "30" plus five spaces, which leaves room for the bean drawn at the
    // right of the widened button.
    if (selected) title = price == 0 ? "免费" : std::to_string(price) + "     ";
    styleOptionButton(*buttonAddPrice_, selected, title);
    // The bean is placed only after styleOptionButton, because the button's final width sets its
    // position 12 points from the right edge, centred vertically.
    imageViewBean_->setHidden(price <= 0);
    imageViewBean_->sizeToFit();
    const gfx::Size bean = imageViewBean_->frame().size;
    const gfx::Rect b = buttonAddPrice_->bounds();
    imageViewBean_->setFrame(
        {b.width() - 12 - bean.width, (b.height() - bean.height) / 2, bean.width, bean.height});
}

// ---- Description

void ZVVideoPublishViewController::textViewDidBeginEditing(ui::TextView&) {
    // Cleared at every start of editing, even when text is already there.
    labelPlaceholder_->setText("");
}

void ZVVideoPublishViewController::textViewDidEndEditing(ui::TextView& textView) {
    if (!textView.text().empty()) return;
    labelPlaceholder_->setText("添加文字描述");
    labelPlaceholder_->sizeToFit();
}

bool ZVVideoPublishViewController::textViewShouldChangeTextInRange(ui::TextView& textView,
                                                                   foundation::TextRange,
                                                                   const std::string& replacement) {
    return composeTextShouldChange(textView, replacement);
}

void ZVVideoPublishViewController::textViewDidChange(ui::TextView& textView) {
    // The returned string becomes the counter text, and the counter is re-placed because its width
    // may change.
    labelCharCount_->setText(composeTextCutToLimit(textView, kMaxLength));
    placeCounter();
}

void ZVVideoPublishViewController::textViewHideForClick() {
    if (textView_->isFirstResponder()) textView_->resignFirstResponder();
}

// ---- Link, price and cover

void ZVVideoPublishViewController::addLinkAction() {
    // Created on first use and kept for later taps.
    if (!addLinkView_) {
        addLinkView_ = ZVAddLinkView::create();
        addLinkView_->setDelegate(
            std::static_pointer_cast<ZVVideoPublishViewController>(shared_from_this()));
    }
    addLinkView_->show();
}

void ZVVideoPublishViewController::addPriceAction() {
    if (!addPriceView_) {
        addPriceView_ = std::make_shared<ZVAddPriceView>();
        addPriceView_->setDelegate(
            std::static_pointer_cast<ZVVideoPublishViewController>(shared_from_this()));
    }
    addPriceView_->show();
}

void ZVVideoPublishViewController::addLink(ZVAddLinkView&, const std::string& linkName,
                                           const std::string& linkUrl) {
    // keepImportedVideo runs before updateRemixDraft so that the saved draft records the moved
    // video's path.
    remix_->setOutsideLinkDesc(linkName);
    remix_->setOutsideLink(linkUrl);
    keepImportedVideo();
    remix_->updateRemixDraft();
    updateButtonAddLink();
}

// The price popup's callback shares the name addLink and follows the same order: store, move the
// video, save, restyle.
void ZVVideoPublishViewController::addLink(ZVAddPriceView&, long long price) {
    remix_->setPrice(price);
    keepImportedVideo();
    remix_->updateRemixDraft();
    updateButtonAddPrice();
}

void ZVVideoPublishViewController::onCoverImageClick() {
    // The chooser reads videoFilePath_, which keepImportedVideo may already have moved into the
    // draft. It is also opened from the cover alert's second button.
    auto chooser = std::make_shared<ZVSelectVideoPicViewController>(videoFilePath_);
    chooser->setDelegate(
        std::static_pointer_cast<ZVVideoPublishViewController>(shared_from_this()));
    presentViewController(chooser, true);
}

void ZVVideoPublishViewController::onFinish(ZVSelectVideoPicViewController&,
                                            const std::string& path, const gfx::ImagePtr& image) {
    // With no cover yet, for example while the frame-0 still is being made, the chosen frame takes
    // a fresh path; the later still then keeps away from it.
    const std::string target = coverFilePath_.empty() ? newCoverPath() : coverFilePath_;
    // The chosen file takes the cover's place in one step; if it cannot, the old cover stays.
    if (!replaceFile(path, target)) return;
    coverFilePath_ = target;
    // The image changes only after the file is in place, so the view never shows a cover that is
    // not on disk.
    coverImageView_->setImage(image);
}

// ---- Publishing and the draft

void ZVVideoPublishViewController::onCommit() {
    // committed_ is set only after the cover check passes. A tap that ends in the cover alert can
    // therefore run again.
    if (committed_) return;
    // Only a recorded video, one made from the draft's clips, is saved to the photo album.
    if (!remix_->videos().empty()) ui::SavedPhotosAlbum::writeVideo(videoFilePath_, {});
    double seconds = 0;
    if (const auto asset = av::Asset::open(videoFilePath_))
        if (asset->duration().isValid()) seconds = asset->duration().seconds();
    // This converts to milliseconds through a float and truncates. 12.3456 s becomes 12345; a
    // video that does not open gives 0.
    const auto durationMS = static_cast<long long>(static_cast<float>(seconds * 1000));

    if (!foundation::FileManager::fileExists(coverFilePath_)) {
        // The screen is the alert's delegate. Button 1, "选择封面", opens the chooser through
        // alertViewClickedButtonAtIndex.
        auto alert = std::make_shared<ui::AlertView>(
            "", "请给视频设置封面",
            std::static_pointer_cast<ZVVideoPublishViewController>(shared_from_this()), "取消",
            std::vector<std::string>{"选择封面"});
        alert->show();
        return;
    }
    committed_ = true;
    const auto me = AccountManager::sharedAccountManager().myInfo();
    // Absent when nobody is signed in or the account has no default channel; the post then goes
    // out without one.
    const std::optional<long long> channelId = me ? me->defaultChannelId : std::nullopt;
    ZVPostChannelManager::sharedInstance().publishVideoPost(
        videoFilePath_, durationMS, channelId, coverFilePath_, textView_->text(), remix_->draftId(),
        remix_->outsideLink(), remix_->outsideLinkDesc(), remix_->rewardId(), isForMembership_,
        remix_->price());
    // The notification is posted from the completion, so its listeners run after the stack has
    // gone. It carries channel_id only when there is one.
    dismissRecordingStack([channelId] {
        foundation::UserInfo info;
        if (channelId) info.set("channel_id", *channelId);
        foundation::NotificationCenter::defaultCenter().post("NotificationVideoPublish", {},
                                                             std::move(info));
    });
    // This pops without animation after asking for the dismissal.
    exit();
}

void ZVVideoPublishViewController::alertViewClickedButtonAtIndex(ui::AlertView&, long buttonIndex) {
    if (buttonIndex == 1) onCoverImageClick();
}

void ZVVideoPublishViewController::saveDraft() {
    // After a successful save, the button reads "退出", and a second tap leaves instead of saving
    // again.
    if (btnDraft_->currentTitle() == "退出") {
        dismissRecordingStack({});
        return;
    }
    // The cover path may be empty when no still has been made yet.
    remix_->setCoverPath(coverFilePath_);
    remix_->setTitle(textView_->text());
    remix_->setStatus(1);
    // keepImportedVideo runs before updateRemixDraft so that the stored draft points at the moved
    // video.
    keepImportedVideo();
    remix_->updateRemixDraft();
    auto hud = ui::ProgressHUD::showHUDAddedTo(coverImageView_, true);
    hud->setMode(ui::ProgressHUD::Mode::Text);
    hud->setLabelText("保存成功");
    // A text-only toast on the cover, hidden after 0.5 s.
    hud->hide(true, 0.5);
    btnDraft_->setTitle("退出");
}

void ZVVideoPublishViewController::dismissRecordingStack(std::function<void()> completion) {
    // Dismisses the whole presenting navigation stack when there is one; otherwise only this
    // screen. Either way, the completion is passed on.
    auto nav = navigationController();
    if (nav) {
        nav->dismissViewController(true, std::move(completion));
    } else {
        dismissViewController(true, std::move(completion));
    }
}

void ZVVideoPublishViewController::exit() {
    // Does nothing when the screen is not inside a navigation controller.
    if (auto nav = navigationController()) nav->popViewController(false);
}
