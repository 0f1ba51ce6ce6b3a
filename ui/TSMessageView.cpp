/*
 * Builds and lays out one notification banner in one of two forms. The first is a fixed-height
 * translucent dark result bar with an icon, a title, a close button and, for the share type, three
 * share buttons plus a label. The second is a styled banner whose colors, fonts, images and border
 * come from a JSON design table keyed by notification type. The constructor picks the form by
 * type, builds the subviews and then attaches dismissal and tap recognizers; layoutSubviews
 * re-runs the matching layout, so the styled banner's height follows its text. Every dismissal
 * path here goes through fadeMeOut, which hands the banner to the shared TSMessage queue. Sharing
 * turns the attached message into a request and posts it once the sender's avatar image has
 * loaded.
 */
#include "ui/TSMessageView.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "media/ZorResourceManager.h"
#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageManager.h"
#include "net/ZVServerSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Value.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "ui/NSString+Helpers.h"
#include "ui/QJShareActivity.h"
#include "ui/TSMessage.h"
#include "ui/UIColor+Hex.h"

namespace {

using nlohmann::json;

// Result banner geometry.
constexpr double kEdgeGap = 12;          // icon and close button from the edges
constexpr double kTitleGap = 6;          // title after the icon
constexpr double kWeChatGap = 25;        // WeChat before the close button
constexpr double kShareGap = 22;         // between the share buttons
constexpr double kShareLabelGap = 12;    // "分享到" before the QZone button
constexpr double kButtonHeight = 31;     // action button of the styled banners
constexpr double kBackgroundBleed = 30;  // flat background reaching under the bars

json& designTable() {
    // Loaded once, on the first call from anywhere. A missing resource, an unreadable file or JSON
    // that fails to parse leaves an empty object, and every lookup then falls back to its default.
    static json table = [] {
        json loaded = json::object();
        if (auto path =
                foundation::Bundle::main().pathForResource("TSMessagesDefaultDesign", "json")) {
            if (auto text = foundation::FileManager::readFile(*path)) {
                // With exceptions disabled, bad input yields a discarded value rather than
                // throwing; that value is not an object, so the is_object check below rejects it.
                auto parsed = json::parse(*text, nullptr, false);
                if (parsed.is_object()) loaded = std::move(parsed);
            }
        }
        return loaded;
    }();
    return table;
}

// Every type outside the three named ones, including the result types, maps to the "message"
// entry.
const char* designKey(long type) {
    switch (type) {
        case TSMessageNotificationTypeWarning:
            return "warning";
        case TSMessageNotificationTypeError:
            return "error";
        case TSMessageNotificationTypeSuccess:
            return "success";
        default:
            return "message";
    }
}

// Present but non-string values count as missing, so a key with the wrong type falls back like an
// absent one.
std::optional<std::string> text(const json& design, const char* key) {
    auto it = design.find(key);
    if (it == design.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Accepts either a JSON number or a numeric string, for example "14" or 14. Both go through float,
// so the result carries float precision. Any other JSON type gives no value.
std::optional<double> number(const json& design, const char* key) {
    auto it = design.find(key);
    if (it == design.end()) return std::nullopt;
    if (it->is_number()) return static_cast<float>(it->get<double>());
    if (it->is_string()) return static_cast<float>(foundation::doubleValue(it->get<std::string>()));
    return std::nullopt;
}

// The value must be a hex string; the parsing and any failure are left to colorWithHexString.
std::optional<gfx::Color> color(const json& design, const char* key) {
    auto hex = text(design, key);
    return hex ? colorWithHexString(*hex) : std::nullopt;
}

// A name that is empty or that the platform cannot resolve falls back to the system font of the
// same size, bold or regular as asked.
gfx::Font fontFrom(const std::optional<std::string>& name, double size, bool bold) {
    if (name && !name->empty())
        if (auto font = gfx::Font::withName(*name, size)) return *font;
    return bold ? gfx::Font::boldSystemFont(size) : gfx::Font::systemFont(size);
}

// A null image measures as a zero size, so layout code can place an absent icon without a branch.
gfx::Size sizeOf(const gfx::ImagePtr& image) {
    return image ? image->size() : gfx::Size{};
}

// Lets the tap callback's recognizer ignore touches on the banner's buttons.
class TapFilter : public ui::GestureRecognizerDelegate {
  public:
    // Holds a plain reference: the banner owns this filter through tapFilter_, so the banner
    // always outlives it.
    explicit TapFilter(TSMessageView& banner) : banner_(banner) {}
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer,
                                             const ui::Touch& touch) override {
        return banner_.gestureRecognizerShouldReceiveTouch(recognizer, touch);
    }

  private:
    TSMessageView& banner_;
};

}  // namespace

TSMessageView::TSMessageView(std::optional<std::string> title, std::optional<std::string> subtitle,
                             gfx::ImagePtr image, long type, double duration,
                             const std::shared_ptr<ui::ViewController>& viewController,
                             Callback callback, std::optional<std::string> buttonTitle,
                             Callback buttonCallback, long position, bool canBeDismissedByUser,
                             std::shared_ptr<ZVMessage> shareMessage)
    : notificationType_(type),
      title_(std::move(title)),
      subtitle_(std::move(subtitle)),
      viewController_(viewController),
      duration_(duration),
      messagePosition_(position),
      buttonTitle_(std::move(buttonTitle)),
      message_(std::move(shareMessage)),
      callback_(std::move(callback)),
      buttonCallback_(std::move(buttonCallback)) {
    // Without a host the banner starts zero wide, and every width-based position below collapses
    // toward the left edge.
    const double width = viewController ? viewController->view()->bounds().width() : 0;
    setFrame({0, 0, width, 0});
    // The result types are numbered above Success; every other type, including unknown ones, gets
    // the styled banner.
    if (type > TSMessageNotificationTypeSuccess)
        buildResultBanner(std::move(image));
    else
        buildStyledBanner(std::move(image));

    // The recognizers belong to the banner and never outlive it.
    if (canBeDismissedByUser) {
        // The swipe must go toward the edge the banner entered from: up for a top banner, down for
        // every other position.
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>(
            [this](ui::GestureRecognizer&) { fadeMeOut(); });
        swipe->setDirection(position == TSMessageNotificationPositionTop
                                ? ui::SwipeGestureRecognizer::Up
                                : ui::SwipeGestureRecognizer::Down);
        addGestureRecognizer(swipe);
        // This tap dismisses the banner. When a callback is also given, a second tap recognizer
        // below fires the callback as well, so one tap on such a banner can do both.
        addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
            [this](ui::GestureRecognizer&) { fadeMeOut(); }));
    }
    // Only this tap gets the filter, so taps that land on the banner's buttons do not fire the
    // callback.
    if (callback_) {
        auto tap = std::make_shared<ui::TapGestureRecognizer>(
            [this](ui::GestureRecognizer& g) { handleTap(g); });
        auto filter = std::make_shared<TapFilter>(*this);
        tap->setDelegate(filter);
        // Kept alive by the banner: the recognizer holds its delegate weakly.
        tapFilter_ = filter;
        addGestureRecognizer(tap);
    }
}

// ---- Design table

const nlohmann::json& TSMessageView::notificationDesign() {
    return designTable();
}

// Merges shallowly: each top-level key of the file replaces the whole entry of that name, for
// example a file holding only "error" replaces the entire error design and leaves the others
// untouched. If the default table has not been loaded yet, it is loaded first. Only banners built
// after the call see the change. A missing file or invalid JSON changes nothing.
void TSMessageView::addNotificationDesignFromFile(const std::string& fileName) {
    auto path = foundation::Bundle::main().pathForResource(fileName, "");
    if (!path) return;
    auto text = foundation::FileManager::readFile(*path);
    if (!text) return;
    auto parsed = json::parse(*text, nullptr, false);
    if (!parsed.is_object()) return;
    for (auto& [key, value] : parsed.items()) designTable()[key] = value;
}

// The name must include its extension, because the lookup passes an empty type.
gfx::ImagePtr TSMessageView::bundledImageNamed(const std::string& name) {
    auto path = foundation::Bundle::main().pathForResource(name, "");
    return path ? gfx::Image::fromFile(path->string()) : nullptr;
}

// The nav-bar-overlay position gets 25 points of margin; every other position gets 15. The styled
// banner's insets, icon offset and text start are all derived from this value.
double TSMessageView::padding() const {
    return messagePosition_ == TSMessageNotificationPositionNavBarOverlay ? 25 : 15;
}

// ---- Building

void TSMessageView::buildResultBanner(gfx::ImagePtr image) {
    // Keeps the width chosen by the constructor and sets the fixed result-bar height; only the
    // subviews are laid out after this.
    setFrame({0, 0, frame().width(), kResultBannerHeight});
    setBackgroundColor(colorWithHexColorString("191919", 0.5));

    iconImageView_ = std::make_shared<ui::ImageView>(image);
    addSubview(iconImageView_);

    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setText(title_.value_or(""));
    titleLabel_->setTextColor(gfx::Color::whiteColor());
    titleLabel_->setFont(gfx::Font::boldSystemFont(16));
    addSubview(titleLabel_);

    closeButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    closeButton_->setImage(gfx::Image::named("tips_close"));
    // The close button dismisses even when the constructor was told the user cannot dismiss the
    // banner; that flag only controls the swipe and tap recognizers.
    closeButton_->addTarget([this](ui::Control&) { fadeMeOut(); }, ui::ControlEvents::TouchUpInside,
                            this);
    addSubview(closeButton_);

    if (notificationType_ == TSMessageNotificationTypeResultShare) {
        // Insertion order matters: layoutResultBanner places these right to left from the close
        // button in vector order.
        addShareButton("share_wechat_small", kShareTagWeChat);
        addShareButton("share_moments_small", kShareTagMoments);
        addShareButton("share_qzone_small", kShareTagQZone);
        shareLabel_ = std::make_shared<ui::Label>();
        shareLabel_->setText("分享到");
        shareLabel_->setTextColor(gfx::Color::whiteColor());
        shareLabel_->setFont(gfx::Font::systemFont(12));
        addSubview(shareLabel_);
    }
    // Layout runs now so the subviews have frames before the queue measures or shows the banner.
    layoutResultBanner();
}

void TSMessageView::addShareButton(const char* imageName, int tag) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setImage(gfx::Image::named(imageName));
    button->setTag(tag);
    button->addTarget([this](ui::Control& sender) { share(sender); },
                      ui::ControlEvents::TouchUpInside, this);
    addSubview(button);
    shareButtons_.push_back(button);
}

// Fills the subviews from the design entry for this type. A missing or non-object entry uses an
// empty design, so each property falls back to its own default.
void TSMessageView::buildStyledBanner(gfx::ImagePtr image) {
    const json empty = json::object();
    const json& table = designTable();
    auto entry = table.find(designKey(notificationType_));
    const json& design = entry != table.end() && entry->is_object() ? *entry : empty;
    const double margin = padding();
    const double width = frame().width();

    // An image passed by the caller wins. Otherwise the design's imageName is tried first as a
    // bundle file and then as a named asset.
    if (!image) {
        if (auto name = text(design, "imageName"); name && !name->empty()) {
            image = bundledImageNamed(*name);
            if (!image) image = gfx::Image::named(*name);
        }
    }
    // The image is also kept in the slot for this type, so updateCurrentIcon and the icon setters
    // can find and replace it later.
    switch (notificationType_) {
        case TSMessageNotificationTypeWarning:
            warningIcon_ = image;
            break;
        case TSMessageNotificationTypeError:
            errorIcon_ = image;
            break;
        case TSMessageNotificationTypeSuccess:
            successIcon_ = image;
            break;
        default:
            messageIcon_ = image;
            break;
    }

    // The flat style lays a blur view under the content. The classic style starts fully
    // transparent and uses a stretchable background image plus a border view.
    if (TSMessage::iOS7StyleEnabled()) {
        backgroundBlurView_ = std::make_shared<ui::VisualEffectView>(
            ui::BlurEffect::effectWithStyle(ui::BlurEffect::Style::Light));
        backgroundBlurView_->setBackgroundColor(color(design, "backgroundColor"));
        backgroundBlurView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
        addSubview(backgroundBlurView_);
    } else {
        setAlpha(0);
        gfx::ImagePtr background;
        if (auto name = text(design, "backgroundImageName"))
            if (auto loaded = bundledImageNamed(*name)) background = loaded->stretchable(0, 0);
        backgroundImageView_ = std::make_shared<ui::ImageView>(background);
        backgroundImageView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
        addSubview(backgroundImageView_);
    }

    // Where the text starts: two margins, plus the icon width and two more margins when there is
    // an icon. For example, a margin of 15 and a 30-point icon give 30 + 30 + 30 = 90.
    textSpaceLeft_ = 2 * margin + (image ? image->size().width + 2 * margin : 0);

    const auto textColor = color(design, "textColor");
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setText(title_.value_or(""));
    if (textColor) titleLabel_->setTextColor(*textColor);
    titleLabel_->setBackgroundColor(gfx::Color::clear());
    // Without a titleFontSize the label keeps its default font, and the titleFontName is ignored.
    if (auto size = number(design, "titleFontSize"))
        titleLabel_->setFont(fontFrom(text(design, "titleFontName"), *size, true));
    if (auto shadow = color(design, "shadowColor")) titleLabel_->setShadowColor(*shadow);
    titleLabel_->setShadowOffset(
        {number(design, "shadowOffsetX").value_or(0), number(design, "shadowOffsetY").value_or(0)});
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    addSubview(titleLabel_);

    // An empty subtitle creates no content label, so layout then ends the text block at the title.
    if (subtitle_ && !subtitle_->empty()) {
        contentLabel_ = std::make_shared<ui::Label>();
        contentLabel_->setText(*subtitle_);
        // The fallback chain runs from contentTextColor to textColor and finally to black.
        contentLabel_->setTextColor(
            color(design, "contentTextColor").value_or(textColor.value_or(gfx::Color::black())));
        contentLabel_->setBackgroundColor(gfx::Color::clear());
        if (auto size = number(design, "contentFontSize"))
            contentLabel_->setFont(fontFrom(text(design, "contentFontName"), *size, false));
        contentLabel_->setShadowColor(titleLabel_->shadowColor());
        contentLabel_->setShadowOffset(titleLabel_->shadowOffset());
        contentLabel_->setLineBreakMode(titleLabel_->lineBreakMode());
        contentLabel_->setNumberOfLines(0);
        addSubview(contentLabel_);
    }

    if (image) {
        const gfx::Size s = image->size();
        iconImageView_ =
            std::make_shared<ui::ImageView>(gfx::Rect{2 * margin, margin, s.width, s.height});
        iconImageView_->setImage(image);
        addSubview(iconImageView_);
    }

    if (buttonTitle_ && !buttonTitle_->empty()) {
        button_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        gfx::ImagePtr background;
        // Keys are tried in order, and the first name whose image loads wins.
        for (const char* key : {"buttonBackgroundImageName", "NotificationButtonBackground"}) {
            if (auto name = text(design, key))
                if ((background = bundledImageNamed(*name))) break;
        }
        if (background) button_->setBackgroundImage(background->resizable({15, 12, 15, 11}));
        button_->setTitle(*buttonTitle_);
        button_->setTitleShadowColor(
            color(design, "buttonTitleShadowColor")
                .value_or(titleLabel_->shadowColor().value_or(gfx::Color::clear())));
        button_->setTitleColor(color(design, "buttonTitleTextColor")
                                   .value_or(textColor.value_or(gfx::Color::black())));
        button_->titleLabel()->setFont(gfx::Font::boldSystemFont(14));
        button_->titleLabel()->setShadowOffset(
            {number(design, "buttonTitleShadowOffsetX").value_or(0),
             number(design, "buttonTitleShadowOffsetY").value_or(0)});
        button_->addTarget([this](ui::Control& sender) { buttonTapped(sender); },
                           ui::ControlEvents::TouchUpInside, this);
        button_->setContentEdgeInsets({0, 5, 0, 5});
        button_->sizeToFit();
        const double w = button_->frame().width();
        // The button is pinned to the right margin. Its vertical position is set in
        // layoutStyledBanner, and textSpaceRight_ reserves its width plus the margin so the text
        // does not run under it.
        button_->setFrame({width - margin - w, 0, w, kButtonHeight});
        addSubview(button_);
        textSpaceRight_ = margin + w;
    }

    // The border exists only in the classic style. Its height comes from borderHeight, defaulting
    // to 0, and is added to the banner's height in layout.
    if (!TSMessage::iOS7StyleEnabled()) {
        borderHeight_ = number(design, "borderHeight").value_or(0);
        borderView_ = std::make_shared<ui::View>(gfx::Rect{0, 0, width, borderHeight_});
        borderView_->setBackgroundColor(color(design, "borderColor"));
        borderView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
        addSubview(borderView_);
    }

    // Layout runs first so the height reflects the wrapped text at the current width; the frame is
    // then moved off screen using that height.
    const double height = updateHeightOfMessageView();
    const auto host = viewController();
    const double hostHeight = host ? host->view()->bounds().height() : 0;
    // It starts outside the screen.
    const double y = messagePosition_ == TSMessageNotificationPositionBottom ? hostHeight : -height;
    setFrame({0, y, width, height});
    // Only non-top banners also stretch their vertical margins, so they keep their place relative
    // to the host when the host resizes.
    unsigned mask = ui::Autoresizing::FlexibleWidth;
    if (messagePosition_ != TSMessageNotificationPositionTop)
        mask |= ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin;
    setAutoresizingMask(mask);
}

// ---- Layout

double TSMessageView::updateHeightOfMessageView() {
    // Result banners keep their fixed height, and their layout never changes the frame.
    if (notificationType_ > TSMessageNotificationTypeSuccess) {
        layoutResultBanner();
        return kResultBannerHeight;
    }
    layoutStyledBanner();
    return frame().height();
}

void TSMessageView::layoutSubviews() {
    updateHeightOfMessageView();
}

// Every subview is centered vertically. The icon and the title grow from the left, while the close
// button, the share buttons and the label stack leftward from the right edge. The title is clipped
// so it ends kTitleGap before whatever stands furthest left on the right side.
void TSMessageView::layoutResultBanner() {
    const double w = bounds().width();
    const double midY = kResultBannerHeight / 2;
    // The x value is the view's left edge; the view is centered on the bar's vertical midline.
    auto place = [midY](ui::View& view, double x, gfx::Size size) {
        view.setFrame({x, midY - size.height / 2, size.width, size.height});
    };
    const gfx::Size icon = sizeOf(iconImageView_->image());
    place(*iconImageView_, kEdgeGap, icon);
    const gfx::Size close = closeButton_->sizeThatFits({w, kResultBannerHeight});
    place(*closeButton_, w - kEdgeGap - close.width, close);

    // Right to left: WeChat, moments, QZone, then the label.
    double right = closeButton_->frame().x() - kWeChatGap;
    for (auto& button : shareButtons_) {
        const gfx::Size s = button->sizeThatFits({w, kResultBannerHeight});
        place(*button, right - s.width, s);
        right = button->frame().x() - kShareGap;
    }
    // After the loop, right is the last button's x minus kShareGap. This step swaps that gap for
    // kShareLabelGap. For example, with the close button at x 300 and 24-point buttons, the
    // buttons land at 251, 205 and 159, and the label ends at 159 - 12 = 147.
    if (shareLabel_) {
        right += kShareGap - kShareLabelGap;
        const gfx::Size s = shareLabel_->sizeThatFits({w, kResultBannerHeight});
        place(*shareLabel_, right - s.width, s);
        right = shareLabel_->frame().x();
    } else if (shareButtons_.empty()) {
        right = closeButton_->frame().x();
    }

    const double x = iconImageView_->frame().maxX() + kTitleGap;
    gfx::Size title = titleLabel_->sizeThatFits({w, kResultBannerHeight});
    // The width is clamped at zero, so a very narrow bar hides the title instead of giving it a
    // negative width.
    title.width = std::max(0.0, std::min(title.width, right - kTitleGap - x));
    place(*titleLabel_, x, title);
}

// Gives both labels the same text width and lets them wrap to their full height. The banner is
// then made tall enough for the text or the icon, whichever is taller, plus the border, and the
// icon, the button and the background are placed around the result.
void TSMessageView::layoutStyledBanner() {
    const double margin = padding();
    const double w = bounds().width();
    // Example: a width of 320, a margin of 15, a text start of 90 and no button leave 320 - 15 -
    // 90 - 0 = 215 points for text.
    const double textWidth = w - margin - textSpaceLeft_ - textSpaceRight_;
    auto fit = [textWidth](ui::Label& label, double x, double y) {
        // The huge height limit means only the width constrains the labels, so they report their
        // full wrapped height.
        const gfx::Size s = label.sizeThatFits({textWidth, 1e6});
        label.setFrame({x, y, textWidth, s.height});
    };
    fit(*titleLabel_, textSpaceLeft_, margin);
    ui::View* last = titleLabel_.get();
    if (contentLabel_) {
        fit(*contentLabel_, textSpaceLeft_, titleLabel_->frame().maxY() + 5);
        last = contentLabel_.get();
    }
    // The bottom margin is added below the last label. For example, a title at y 15 that is 20
    // high gives a height of 50.
    double height = margin + last->frame().maxY();
    if (iconImageView_) {
        const gfx::Rect icon = iconImageView_->frame();
        // A taller icon stretches the banner instead of being centered: an icon ending at 45
        // raises a height of 50 to 15 + 45 = 60. Otherwise the icon is centered in the text
        // height.
        if (height < margin + icon.maxY()) {
            height = margin + icon.maxY();
        } else {
            iconImageView_->setCenter({icon.midX(), std::round(height / 2)});
        }
    }
    if (button_) button_->setCenter({button_->center().x, std::round(height / 2)});
    // For top banners the border moves to the bottom edge, the edge facing the content; for other
    // positions it stays at the top edge.
    if (messagePosition_ == TSMessageNotificationPositionTop && borderView_) {
        gfx::Rect b = borderView_->frame();
        borderView_->setFrame({b.x(), height, b.width(), b.height()});
    }
    // The border height is added after the icon, the button and the border have been placed, so
    // those stay centered on the content area alone.
    height += borderHeight_;
    gfx::Rect f = frame();
    setFrame({f.x(), f.y(), f.width(), height});
    if (button_) {
        const gfx::Rect b = button_->frame();
        // The button is re-pinned to the reserved right space and centered on the full height,
        // which includes the border.
        button_->setFrame(
            {w - textSpaceRight_, std::round(height / 2 - b.height() / 2), b.width(), b.height()});
    }

    gfx::Rect background{0, 0, w, height};
    // In the flat style the background bleeds kBackgroundBleed points past the outer edge, so no
    // gap shows during the slide or under the bars.
    if (TSMessage::iOS7StyleEnabled()) {
        if (messagePosition_ == TSMessageNotificationPositionTop) {
            // Reach up under the status bar unless a translucent bar shows through.
            auto host = viewController();
            auto nav = host ? host->navigationController() : nullptr;
            const bool opaqueBar = nav && nav->navigationBar() &&
                                   !nav->navigationBar()->isTranslucent() &&
                                   nav->navigationBar()->alpha() == 1;
            // It bleeds upward when there is no navigation controller, when the bar is hidden, or
            // when the bar is opaque and fully visible.
            if (!nav || nav->isNavigationBarHidden() || opaqueBar)
                background = {0, -kBackgroundBleed, w, height + kBackgroundBleed};
        } else if (messagePosition_ == TSMessageNotificationPositionBottom) {
            background = {0, 0, w, height + kBackgroundBleed};
        }
    }
    if (backgroundImageView_) backgroundImageView_->setFrame(background);
    if (backgroundBlurView_) backgroundBlurView_->setFrame(background);
}

// ---- Icons and fonts

void TSMessageView::updateCurrentIcon() {
    // Result banners and styled banners built without an image have no icon slot to update, so the
    // icon setters only store the image in those cases.
    if (notificationType_ > TSMessageNotificationTypeSuccess || !iconImageView_) return;
    gfx::ImagePtr icon;
    switch (notificationType_) {
        case TSMessageNotificationTypeWarning:
            icon = warningIcon_;
            break;
        case TSMessageNotificationTypeError:
            icon = errorIcon_;
            break;
        case TSMessageNotificationTypeSuccess:
            icon = successIcon_;
            break;
        default:
            icon = messageIcon_;
            break;
    }
    const gfx::Size s = sizeOf(icon);
    iconImageView_->setImage(icon);
    // The frame is reset to the image's own size at the standard offset. The text start is not
    // recomputed, so an icon of a different width is not reflected in the text layout.
    iconImageView_->setFrame({2 * padding(), padding(), s.width, s.height});
}

void TSMessageView::setTitleFont(const gfx::Font& font) {
    titleLabel_->setFont(font);
}
void TSMessageView::setTitleTextColor(const gfx::Color& c) {
    titleLabel_->setTextColor(c);
}
void TSMessageView::setContentFont(const gfx::Font& font) {
    if (contentLabel_) contentLabel_->setFont(font);
}
void TSMessageView::setContentTextColor(const gfx::Color& c) {
    if (contentLabel_) contentLabel_->setTextColor(c);
}
void TSMessageView::setMessageIcon(gfx::ImagePtr icon) {
    messageIcon_ = std::move(icon);
    updateCurrentIcon();
}
void TSMessageView::setErrorIcon(gfx::ImagePtr icon) {
    errorIcon_ = std::move(icon);
    updateCurrentIcon();
}
void TSMessageView::setSuccessIcon(gfx::ImagePtr icon) {
    successIcon_ = std::move(icon);
    updateCurrentIcon();
}
void TSMessageView::setWarningIcon(gfx::ImagePtr icon) {
    warningIcon_ = std::move(icon);
    updateCurrentIcon();
}

// ---- Actions

void TSMessageView::fadeMeOut() {
    // Deferred to the main queue so the fade-out starts after the current touch or control handler
    // has returned. The weak reference turns the call into a no-op if the banner is destroyed
    // first.
    std::weak_ptr<ui::View> weak = weak_from_this();
    foundation::DispatchQueue::main().async([weak] {
        if (auto self = std::dynamic_pointer_cast<TSMessageView>(weak.lock()))
            TSMessage::sharedMessage().fadeOutNotification(self);
    });
}

void TSMessageView::buttonTapped(ui::Control&) {
    // The button's callback runs before the dismissal is queued, and pressing the button always
    // dismisses the banner.
    if (buttonCallback_) buttonCallback_();
    fadeMeOut();
}

void TSMessageView::handleTap(ui::GestureRecognizer& recognizer) {
    // Only a completed tap fires the callback; earlier recognizer states are ignored.
    if (recognizer.state() == ui::GestureState::Ended && callback_) callback_();
}

bool TSMessageView::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&,
                                                        const ui::Touch& touch) {
    // Touches on any control, such as the action, close or share buttons, are refused, so pressing
    // a button never also fires the tap callback.
    return !dynamic_cast<ui::Control*>(touch.view().get());
}

std::optional<TSMessageView::Callback> TSMessageView::takePendingDismissal() {
    // The optional is reset after the move because a moved-from optional stays engaged. Without
    // the reset, a second call would return an empty callback instead of no value.
    auto pending = std::move(pendingDismissal_);
    pendingDismissal_.reset();
    return pending;
}

void TSMessageView::didMoveToWindow() {
    ui::View::didMoveToWindow();
    // An endless banner has no timer to remove it, so leaving the window while still attached to a
    // superview, such as when its host leaves the screen, dismisses it. This lets the queue move
    // on.
    if (duration_ == TSMessageNotificationDurationEndless && superview() && !window()) fadeMeOut();
}

// ---- Sharing

TSMessageShareRequest TSMessageView::shareRequest(const std::shared_ptr<ZVMessage>& shared,
                                                  long shareType) {
    // The message pointer must be non-null; it is dereferenced without a check.
    const ZVMessage& message = *shared;
    std::string suffix;
    std::string content = "嘟…嘟…嘟…";
    // Messages that are neither voice nor video keep an empty suffix, the default content and
    // event type 3; video messages switch to type 4 and their own content.
    long eventType = 3;
    auto& manager = ZVMessageManager::sharedInstance();
    if (manager.isVoiceMessage(shared)) {
        suffix = "给你打电话啦";
    } else if (manager.isVideoMessage(shared)) {
        suffix = "给你发来视频通话";
        content = "刷脸~刷脸~刷脸~";
        eventType = 4;
    }
    const std::string eventId =
        message.relatiedId ? std::to_string(*message.relatiedId) : std::string("(null)");
    TSMessageShareRequest request;
    request.url = "http://" + ZVServerSettings::staticPageHost() +
                  "/eventshare/index.html?eventId=" + eventId +
                  "&eventType=" + std::to_string(eventType);
    request.title =
        isNull(message.senderNickname) ? suffix : *message.senderNickname + " " + suffix;
    request.content = content;
    request.shareType = shareType;
    return request;
}

void TSMessageView::share(ui::Control& sender) {
    if (!message_) return;
    // The tapped button's tag selects the share type, so each share button sends the same request
    // to a different target.
    const TSMessageShareRequest request = shareRequest(message_, sender.tag());
    const std::string avatar = message_->senderAvatarUrl.value_or("");
    // Nothing is shared without the sender's picture.
    if (avatar.empty()) return;
    // The host is held weakly, so a host that closes before the avatar arrives is passed on as
    // null rather than kept alive by the callback.
    std::weak_ptr<ui::ViewController> host = viewController_;
    ZorResourceManager::sharedInstance().imageFromUrl(
        avatar,
        [host, request](gfx::ImagePtr image) {
            // A failed download and a null image both end the share silently, and the share's
            // result is ignored.
            if (!image) return;
            QJShareActivity::share(host.lock(), "publish_finish", request.url, request.title,
                                   request.content, image, request.shareType, [](bool) {});
        },
        [](const foundation::Error&) {});
}
