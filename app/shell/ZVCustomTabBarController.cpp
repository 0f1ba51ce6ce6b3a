/*
 * Builds and runs the app's root tab shell. setupView hides the system tab bar and draws a footer
 * of four tab buttons with a raised centre button; createViewForOperation builds a hidden
 * full-screen overlay that holds five publish choices. Taps on the footer and centre buttons go to
 * changeViewController. It switches tabs by tag, or opens and closes the overlay through the
 * staged animations of showViewForOperation and hiddenViewForOperation. setTabBarHidden slides the
 * footer and centre button together as navigation screens are shown. onLogout pops the tabs, then
 * closes presented screens on a later main-queue turn. Observers, button targets and animation
 * blocks reach the controller through self(), so a shared_ptr must own it first.
 */
#include "app/shell/ZVCustomTabBarController.h"

#include <cmath>

#include "app/ZVExtensionCenter.h"
#include "app/ZVHelp.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/ButtonBadge.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"

namespace {

// Used only to convert degrees to radians in calcCirclePoint.
constexpr double kPi = 3.14159265358979323846;
// Distance from the video choice's centre to each of the four other choices on the arc.
constexpr double kArcRadius = 112.5;
// Extra height under each choice's image; the caption label sits inside it, 9 points below the
// image.
constexpr double kCaptionRoom = 30;

struct TabImages {
    const char* normal;
    const char* selected;
};
// Image names in footer order: entry i is the tab at index i, tagged kTabButtonTag + i.
constexpr TabImages kTabImages[] = {
    {"tab_square", "tab_square_s"},
    {"tab_channel", "tab_channel_s"},
    {"tab_search", "tab_search_s"},
    {"tab_mine", "tab_mine_s"},
};

// Returns a zero size when no image has the name, so the menu geometry still computes.
gfx::Size imageSize(const char* name) {
    auto image = gfx::Image::named(name);
    return image ? image->size() : gfx::Size{};
}

// Every colour here is opaque; the second argument is the alpha.
gfx::Color hex(const char* text) {
    return colorWithHexColorString(text, 1);
}

}  // namespace

// Only static registration can happen here: self() needs an owning shared_ptr, which does not
// exist until construction ends.
ZVCustomTabBarController::ZVCustomTabBarController() {
    registerVideoPublishScreen();
}

ZVCustomTabBarController::~ZVCustomTabBarController() {
    // Undoes the observers and bus registration made in viewDidLoad.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    zvbus::unregisterObserver<AccountManagerDelegate>(this);
}

// shared_from_this requires that a shared_ptr already owns this controller; button targets,
// gestures and animation blocks all capture the result.
std::shared_ptr<ZVCustomTabBarController> ZVCustomTabBarController::self() {
    return std::static_pointer_cast<ZVCustomTabBarController>(shared_from_this());
}

void ZVCustomTabBarController::observe(
    const char* name, void (ZVCustomTabBarController::*handler)(const foundation::Notification&)) {
    // The notification centre calls the member handler on this controller for each post of the
    // name.
    foundation::NotificationCenter::defaultCenter().addObserver(self(), name, handler);
}

void ZVCustomTabBarController::viewDidLoad() {
    ui::TabBarController::viewDidLoad();
    // setupView then hides the tab bar and draws its own footer in its place.
    tabBar()->setTranslucent(true);
    // The views are built first because the notification handlers use them.
    setupView();
    observe(kOpenCameraViewControllerNotification,
            &ZVCustomTabBarController::openCameraNotification);
    observe(kOpenCameraForRewardViewControllerNotification,
            &ZVCustomTabBarController::openCameraForRewardNotification);
    observe(kNotificationVideoPublish, &ZVCustomTabBarController::videoPublishNotification);
    observe(kShowChannelBadgeNotification, &ZVCustomTabBarController::showChannelBadgeNotification);
    observe(kNotificationGotoChannel, &ZVCustomTabBarController::toRootViewAndGotoChannel);
    // Registers this controller for account callbacks, among them onLogout.
    zvbus::registerObserver<AccountManagerDelegate>(self());
    showRemixDraftTip();
}

// The platform lays the selected tab out at x 0; a tab whose slide menu is
// open keeps its place.
void ZVCustomTabBarController::viewWillLayoutSubviews() {
    // The x is read before the base layout runs, because the base layout moves the selected
    // content back to 0.
    auto selected = selectedViewController();
    auto content = selected ? selected->viewIfLoaded() : nullptr;
    const double x = content ? content->frame().x() : 0;
    ui::TabBarController::viewWillLayoutSubviews();
    // The x is restored only when the content is still a direct subview of the root view and was
    // actually moved.
    if (content && x != 0 && content->superview() == view()) {
        gfx::Rect frame = content->frame();
        frame.origin.x = x;
        content->setFrame(frame);
    }
}

// ---- Construction

void ZVCustomTabBarController::setupView() {
    auto& root = view();
    const double W = root->frame().width(), H = root->frame().height();

    // The footer is pinned to the bottom edge at kFooterHeight (49); tab buttons read its size, so
    // it must exist before creatButton runs.
    footerView_ = std::make_shared<ui::View>(gfx::Rect{0, H - kFooterHeight, W, kFooterHeight});
    footerView_->setBackgroundColor(hex("fdfdfd"));
    auto line = std::make_shared<ui::Layer>();
    // A one-point grey rule along the footer's top edge.
    line->setFrame({0, 0, W, 1});
    line->setBackgroundColor(hex("D9D9D9"));
    footerView_->layer()->addSublayer(line);

    for (int i = 0; i < 4; ++i) {
        auto button = creatButton(kTabImages[i].normal, kTabImages[i].selected, std::nullopt, i);
        footerView_->addSubview(button);
        if (i == 0) {
            // Tab 0 starts selected, and previousBtn_ tracks it so that setSelectedIndex can
            // deselect it later.
            button->setSelected(true);
            previousBtn_ = button;
        }
    }
    tabBar()->setHidden(true);
    root->addSubview(footerView_);

    // The overlay is added after the footer and sits above it (z 1). The centre button is added
    // last, at z 200, so it stays above the overlay and can close the menu.
    createViewForOperation();

    // Index -1 gives the centre button kCenterButtonTag and no badge.
    buttonNew_ = creatButton(ZVHelp::imageNameForTabNew(false), ZVHelp::imageNameForTabNew(true),
                             std::nullopt, -1);
    // Example: with kCenterHeight 66.5 and a 5-point margin, the button's top is 71.5 above the
    // bottom edge. It therefore rises 22.5 points over the 49-point footer.
    buttonNew_->setFrame(
        {(W - kCenterWidth) / 2, H - kCenterHeight - 5, kCenterWidth, kCenterHeight});
    buttonNew_->layer()->setZPosition(200);
    root->addSubview(buttonNew_);
}

std::shared_ptr<ui::Button> ZVCustomTabBarController::creatButton(
    const std::string& normalName, const std::string& selectName,
    const std::optional<std::string>& title, int index) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    const double f = footerView_->frame().height();
    // g is the gap left after four square buttons (side f, the footer height) and the centre
    // width, split six ways. Example: W 375, f 49 gives g = (375 − 196 − 60) / 6 ≈ 19.83.
    const double g = (footerView_->frame().width() - 4 * f - kCenterWidth) / 6;
    if (index >= 0) {
        button->setTag(kTabButtonTag + index);
        // Buttons 0 and 1 are placed left of the centre; 2 and 3 skip one more gap plus
        // kCenterWidth. With W 375 the x values are about 19.8, 88.7, 237.3 and 306.2, and the
        // last one ends a gap g short of the edge.
        button->setFrame(
            {index * f + (index + 1) * g + (index < 2 ? 0 : g + kCenterWidth), 0, f, f});
        // A value shows as a plain orange dot: text and fill share one colour.
        auto badge = ui::ButtonBadge::attach(*button);
        // The value stays "0" to keep the dot hidden; setSelectedIndex and
        // showChannelBadgeNotification switch it between "0" and "1".
        badge->setValue("0");
        badge->setFont(gfx::Font::systemFont(4));
        badge->setFillColor(hex("ff800f"));
        badge->setTextColor(hex("ff800f"));
        badge->setPadding(0);
        badge->setShouldHideAtZero(true);
        badge->setOrigin({36, 10});
    } else {
        button->setTag(kCenterButtonTag);
    }
    // Grows the hit area by g on two opposite sides, so a tap in a gap still reaches a button.
    setEnlargeEdgeWithTop(*button, 0, g, 0, g);
    button->setImage(gfx::Image::named(normalName), ui::ControlState::Normal);
    auto selected = gfx::Image::named(selectName);
    button->setImage(selected, ui::ControlState::Selected);
    // The selected image is also set for selected-and-highlighted, so pressing a tab that is
    // already selected keeps its image.
    button->setImage(selected, ui::ControlState::Selected | ui::ControlState::Highlighted);
    if (title) button->setTitle(*title, ui::ControlState::Normal);
    // Tabs switch on touch-down, not on release, and the centre button uses the same handler.
    button->addTarget(self(), &ZVCustomTabBarController::changeViewController,
                      ui::ControlEvents::TouchDown);
    return button;
}

void ZVCustomTabBarController::createViewForOperation() {
    auto& root = view();
    // Cleared first because customButtonForOperation appends each caption, so the list holds
    // exactly the five built below.
    btnLabelArray_.clear();
    operationView_ = std::make_shared<ui::View>(
        gfx::Rect{root->frame().x(), 0, root->frame().width(), root->frame().height()});
    operationView_->layer()->setZPosition(1);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // A tap anywhere on the dark overlay closes the menu.
    tap->addTarget(self(), &ZVCustomTabBarController::hiddenViewForOperation);
    operationView_->addGestureRecognizer(tap);
    root->addSubview(operationView_);
    operationView_->setHidden(true);
    operationView_->setBackgroundColor(gfx::Color::rgba(0, 0, 0, 0.85));

    buttonPublishVideo_ =
        customButtonForOperation(calcRectForOperation(Video), "tab_new_video", "录视频", Video);
    buttonPublishAudio_ =
        customButtonForOperation(calcRectForOperation(Voice), "tab_new_voice", "录语音", Voice);
    buttonPublishPhoto_ =
        customButtonForOperation(calcRectForOperation(Photo), "tab_new_pic", "发照片", Photo);
    buttonPublishText_ =
        customButtonForOperation(calcRectForOperation(Text), "tab_new_text", "写文字", Text);
    buttonPublishAlbum_ =
        customButtonForOperation(calcRectForOperation(Album), "tab_new_album", "发套图", Album);
    for (const auto& button : {buttonPublishVideo_, buttonPublishAudio_, buttonPublishPhoto_,
                               buttonPublishText_, buttonPublishAlbum_}) {
        button->setHidden(true);
        operationView_->addSubview(button);
    }

    imageViewLight_ = std::make_shared<ui::ImageView>(gfx::Image::named("tab_pointlight"));
    imageViewLight_->sizeToFit();
    const gfx::Rect screen = ui::Screen::main().bounds();
    const double w = imageViewLight_->frame().width(), h = imageViewLight_->frame().height();
    // The light sits centred horizontally, its bottom 37 points above the screen's bottom edge.
    imageViewLight_->setFrame({(screen.width() - w) / 2, screen.height() - h - 37, w, h});
    imageViewLight_->setHidden(true);
    operationView_->addSubview(imageViewLight_);
}

std::shared_ptr<ui::Button> ZVCustomTabBarController::customButtonForOperation(
    const gfx::Rect& frame, const std::string& imageName, const std::string& title, int tag) {
    auto button = std::make_shared<ui::Button>(frame);
    auto image = gfx::Image::named(imageName);
    button->setImage(image, ui::ControlState::Normal);
    // Left and top alignment keeps the image at the frame's top-left corner, leaving the bottom
    // kCaptionRoom for the caption.
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    button->setContentVerticalAlignment(ui::ContentVerticalAlignment::Top);
    button->setTag(tag);
    button->addTarget(self(), &ZVCustomTabBarController::publishAction,
                      ui::ControlEvents::TouchUpInside);

    auto label = std::make_shared<ui::Label>();
    label->setFont(gfx::Font::systemFont(13));
    label->setTextColor(hex("ffffff"));
    label->setText(title);
    label->sizeToFit();
    const double imageHeight = image ? image->size().height : 0;
    // The caption is centred in the choice's width, 9 points below the image.
    label->setFrame({(frame.width() - label->frame().width()) / 2, imageHeight + 9,
                     label->frame().width(), label->frame().height()});
    // Captions stay hidden until the last opening stage has placed every choice.
    label->setHidden(true);
    button->addSubview(label);
    btnLabelArray_.push_back(label);
    return button;
}

std::shared_ptr<ui::Button> ZVCustomTabBarController::publishButton(int tag) const {
    switch (tag) {
        case Video:
            return buttonPublishVideo_;
        case Voice:
            return buttonPublishAudio_;
        case Text:
            return buttonPublishText_;
        case Photo:
            return buttonPublishPhoto_;
        case Album:
            return buttonPublishAlbum_;
        default:
            // Any tag outside 0–4 gives null.
            return nullptr;
    }
}

std::shared_ptr<ui::Button> ZVCustomTabBarController::tabButton(std::size_t index) const {
    // Null until setupView has built the footer, or when no button carries tag kTabButtonTag +
    // index.
    if (!footerView_) return nullptr;
    return std::dynamic_pointer_cast<ui::Button>(
        footerView_->viewWithTag(kTabButtonTag + static_cast<int>(index)));
}

// ---- Geometry

gfx::Rect ZVCustomTabBarController::calcRectForOperation(int tag) const {
    const gfx::Rect screen = ui::Screen::main().bounds();
    const gfx::Size voice = imageSize("tab_new_voice");
    const gfx::Size video = imageSize("tab_new_video");
    // The centre lies 200 points above the screen bottom, plus half the video image's width; the
    // video choice's top therefore sits exactly 200 points above the bottom.
    const gfx::Point center{screen.width() / 2, screen.height() - 200 + video.width / 2};
    if (tag == Video)
        return {screen.width() / 2 - video.width / 2, center.y - video.width / 2, video.width,
                video.height + kCaptionRoom};
    // Only tags 1–4 go on the arc; any other value gives an empty rect.
    if (tag < Voice || tag > Album) return {};
    // The four choices are spaced 45° apart: Voice at 202.5°, Text at 247.5°, Photo at 292.5° and
    // Album at 337.5°. Because y grows downward, this spreads them over the top of the video
    // choice from left to right.
    const gfx::Point p = calcCirclePoint(center, 202.5 + (tag - 1) * 45, kArcRadius);
    // The frame is offset by half the voice image's width on both axes; its height adds
    // kCaptionRoom for the caption.
    return {p.x - voice.width / 2, p.y - voice.width / 2, voice.width, voice.height + kCaptionRoom};
}

gfx::Point ZVCustomTabBarController::calcCirclePoint(gfx::Point center, double angleDegrees,
                                                     double radius) {
    // Example: 270° gives a = 3π/2, so the point is (center.x, center.y − radius), straight above
    // the centre in this y-down space.
    const double a = angleDegrees / 180 * kPi;
    return {center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
}

// ---- Tabs

void ZVCustomTabBarController::changeViewController(ui::Button& sender) {
    const int tag = sender.tag();
    if (tag >= kTabButtonTag) {
        const auto index = static_cast<std::size_t>(tag - kTabButtonTag);
        // Pressing the tab already shown does not reselect it; it posts ScrollToTop with the tab
        // index instead.
        if (index == selectedIndex()) {
            foundation::NotificationCenter::defaultCenter().post(
                "ScrollToTop", {}, {{"index", static_cast<unsigned long>(index)}});
            return;
        }
        setSelectedIndex(index);
        // Analytics events are sent only for tab 3 and tab 1.
        if (selectedIndex() == 3) kits::Analytics::shared().event("homepage_in");
        if (selectedIndex() == 1) kits::Analytics::shared().event("channel_in");
    } else if (tag == kCenterButtonTag) {
        // The centre button toggles the menu, choosing by whether the overlay is currently hidden.
        if (operationView_->isHidden())
            showViewForOperation();
        else
            hiddenViewForOperation();
    }
}

void ZVCustomTabBarController::setViewControllers(
    std::vector<std::shared_ptr<ui::ViewController>> controllers, bool animated) {
    ui::TabBarController::setViewControllers(std::move(controllers), animated);
    for (const auto& tab : viewControllers()) {
        auto root = tab;
        // The inset goes on the first screen of a navigation stack; a non-navigation tab, or an
        // empty stack, gets it on the tab controller itself.
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tab);
            nav && !nav->viewControllers().empty())
            root = nav->viewControllers().front();
        root->setAdditionalSafeAreaInsets({0, 0, kFooterHeight, 0});
    }
}

void ZVCustomTabBarController::setSelectedIndex(std::size_t index) {
    ui::TabBarController::setSelectedIndex(index);
    // The base call runs first. An index with no footer button (outside 0–3) changes the tab but
    // leaves the footer's highlight as it was.
    auto button = tabButton(index);
    if (!button) return;
    // Opening a tab clears its dot.
    if (auto badge = ui::ButtonBadge::of(*button)) badge->setValue("0");
    button->setSelected(true);
    if (previousBtn_ && previousBtn_ != button) previousBtn_->setSelected(false);
    previousBtn_ = button;
}

void ZVCustomTabBarController::showChannelBadgeNotification(
    const foundation::Notification& notification) {
    // A post with an empty userInfo is ignored.
    if (notification.userInfo.empty()) return;
    auto button = tabButton(1);
    auto badge = button ? ui::ButtonBadge::of(*button) : nullptr;
    if (!badge) return;
    // The dot is never shown on the tab already open; elsewhere any count above 0 shows it.
    if (selectedIndex() == 1)
        badge->setValue("0");
    else
        badge->setValue(notification.userInfo.integerValue("count") > 0 ? "1" : "0");
}

// ---- The publish menu. Each chain's stages start in the completion of the
// one before, finished or not; the two chains are not guarded against each
// other.

void ZVCustomTabBarController::showViewForOperation() {
    // Each stage captures a shared_ptr, which keeps the controller alive until the last completion
    // has run. The four stages of kMenuStageDuration take 0.8 seconds in all.
    auto shell = self();
    operationView_->setHidden(false);
    operationView_->setAlpha(0);
    const auto small = gfx::AffineTransform::makeScale(0.05, 0.05);
    ui::View::animate(
        kMenuStageDuration,
        [shell, small] {
            // Stage one: the centre button shrinks to 5% while the overlay fades to 0.4.
            shell->buttonNew_->setTransform(small);
            shell->operationView_->setAlpha(0.4);
        },
        [shell](bool) {
            // Stage two: the image swaps to the close icon while the button is tiny, then the
            // button grows back.
            shell->buttonNew_->setImage(gfx::Image::named("tab_new_close"),
                                        ui::ControlState::Normal);
            ui::View::animate(
                kMenuStageDuration,
                [shell] {
                    shell->operationView_->setAlpha(0.8);
                    shell->buttonNew_->setTransform(gfx::AffineTransform::identity());
                },
                [shell](bool) {
                    // Stage three: the light and the video choice appear.
                    shell->imageViewLight_->setHidden(false);
                    shell->buttonPublishVideo_->setHidden(false);
                    ui::View::animate(
                        kMenuStageDuration,
                        [shell] {
                            shell->operationView_->setAlpha(1);
                            shell->buttonPublishVideo_->setFrame(
                                shell->calcRectForOperation(Video));
                        },
                        [shell](bool) {
                            // Stage four: the four arc choices unhide, then move to their places.
                            for (int tag = Voice; tag <= Album; ++tag)
                                shell->publishButton(tag)->setHidden(false);
                            ui::View::animate(
                                kMenuStageDuration,
                                [shell] {
                                    for (int tag = Voice; tag <= Album; ++tag)
                                        shell->publishButton(tag)->setFrame(
                                            shell->calcRectForOperation(tag));
                                },
                                [shell](bool) {
                                    // Captions appear only after every choice has settled.
                                    for (const auto& label : shell->btnLabelArray_)
                                        label->setHidden(false);
                                });
                        });
                });
        });
}

void ZVCustomTabBarController::hiddenViewForOperation() {
    auto shell = self();
    const double Wv = view()->frame().width(), Hv = view()->frame().height();
    const gfx::Size voice = imageSize("tab_new_voice");
    const gfx::Size video = imageSize("tab_new_video");
    operationView_->setAlpha(1);
    ui::View::animate(
        kMenuStageDuration,
        [shell, Wv, Hv, voice, video] {
            // All five choices collapse to the bottom centre, their frames ending at the view's
            // bottom edge. The video choice uses the voice image height for y, so both share a
            // row.
            const double y = Hv - (voice.height + kCaptionRoom);
            shell->buttonPublishVideo_->setFrame(
                {(Wv - video.width) / 2, y, video.width, video.height + kCaptionRoom});
            for (int tag = Voice; tag <= Album; ++tag)
                shell->publishButton(tag)->setFrame(
                    {(Wv - voice.width) / 2, y, voice.width, voice.height + kCaptionRoom});
            shell->operationView_->setAlpha(0.5);
        },
        [shell](bool) {
            // Choices and captions hide together with the final fade, ready for the next opening
            // to animate them back out.
            for (int tag = Video; tag <= Album; ++tag) shell->publishButton(tag)->setHidden(true);
            for (const auto& label : shell->btnLabelArray_) label->setHidden(true);
            ui::View::animate(
                kMenuStageDuration,
                [shell] {
                    // The button shrinks while the overlay fades, so the swap back to the plus
                    // image is not seen.
                    shell->buttonNew_->setTransform(gfx::AffineTransform::makeScale(0.05, 0.05));
                    shell->imageViewLight_->setHidden(true);
                    shell->operationView_->setAlpha(0);
                },
                [shell](bool) {
                    shell->buttonNew_->setImage(
                        gfx::Image::named(ZVHelp::imageNameForTabNew(false)),
                        ui::ControlState::Normal);
                    shell->buttonNew_->setTransform(gfx::AffineTransform::identity());
                    // Hiding the overlay last removes its tap target only after the animation.
                    shell->operationView_->setHidden(true);
                });
        });
}

// ---- The footer

void ZVCustomTabBarController::setTabBarHidden(bool hidden, bool animated) {
    // This does nothing until setupView has built the footer and centre button.
    if (!footerView_ || !buttonNew_) return;
    auto shell = self();
    const gfx::Rect bounds = view()->bounds();
    const double B = bounds.height(), fw = bounds.width();
    // A zero footer height falls back to kFooterHeight, so the footer never slides in with no
    // height.
    const double fh =
        footerView_->frame().height() == 0 ? kFooterHeight : footerView_->frame().height();
    const double ch = buttonNew_->frame().height();
    // The system tab bar is kept hidden on every call.
    tabBar()->setHidden(true);
    auto body = [shell, hidden, B, fw, fh, ch] {
        // When hiding, both views move to y = B, just below the bottom edge.
        double footerY = B, centerY = B;
        if (!hidden) {
            // Views are unhidden before the slide so that the slide-in is visible.
            shell->footerView_->setHidden(false);
            shell->buttonNew_->setHidden(false);
            footerY = B - fh;
            centerY = B - ch - 5;
        }
        shell->footerView_->setFrame({0, footerY, fw, fh});
        // The centre button's frame is a square of side ch, centred horizontally.
        shell->buttonNew_->setFrame({fw / 2 - ch / 2, centerY, ch, ch});
    };
    auto completion = [shell, hidden](bool) {
        // Views are hidden only after a slide-out, so they stay visible while moving.
        if (!hidden) return;
        shell->footerView_->setHidden(true);
        shell->buttonNew_->setHidden(true);
    };
    if (animated) {
        ui::View::animate(kFooterDuration, body, completion);
    } else {
        body();
        // Without animation both steps run at once, in the same order.
        completion(true);
    }
}

void ZVCustomTabBarController::navigationControllerWillShowViewController(
    ZVBaseNavigationController&, ui::ViewController&, bool) {
    tabBar()->setHidden(true);
}

void ZVCustomTabBarController::navigationControllerDidShowViewController(
    ZVBaseNavigationController& nav, ui::ViewController& vc, bool) {
    // A tab left while its push or pop was running must not bring the
    // footer back over the tab now shown (the login screen hides it).
    if (&nav != selectedViewController().get()) return;
    // The footer follows the shown screen: it hides for any screen that asks to hide the bottom
    // bar when pushed.
    setTabBarHidden(vc.hidesBottomBarWhenPushed(), true);
}

void ZVCustomTabBarController::onLogout() {
    // A channel still waiting to open belonged to the former user.
    pendingChannel_.reset();
    const auto& tabs = viewControllers();
    // Tab 0 is skipped; every other navigation tab is popped to its root without animation.
    for (std::size_t i = 1; i < tabs.size(); ++i)
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs[i]))
            nav->popToRootViewController(false);
    // After every other screen has heard of the sign-out, so that the tabs
    // come back already at their roots and the square's gate runs once, as
    // it appears.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    foundation::DispatchQueue::main().async(
        [weak, signedOut = AccountManager::sharedAccountManager().signInTicket()] {
            if (auto shell = std::static_pointer_cast<ZVCustomTabBarController>(weak.lock()))
                shell->closePresentedScreens(signedOut);
        });
}

void ZVCustomTabBarController::closePresentedScreens(
    const AccountManager::SignInTicket& signedOut) {
    // Nothing is presented, so nothing is done.
    if (!presentedViewController()) return;
    dismissViewController(false);
    // If a screen is still presented after the dismiss, its slide is still running.
    if (!presentedViewController()) return;
    // A slide under way cannot be cut short: once it has run, the screen
    // goes, unless someone has signed in since.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Retries after one modal slide's duration; the call repeats until nothing is presented, or
    // until a sign-in makes the ticket stale.
    foundation::dispatchAfter(
        ui::ViewController::kModalDuration, foundation::DispatchQueue::main(), [weak, signedOut] {
            auto shell = std::static_pointer_cast<ZVCustomTabBarController>(weak.lock());
            if (shell && AccountManager::sharedAccountManager().isSameSignIn(signedOut))
                shell->closePresentedScreens(signedOut);
        });
}
