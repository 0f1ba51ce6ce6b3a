/*
 * Builds the channel share panel on top of ZVSharePanel: the factory sets up the dim overlay,
 * stores the delegate and lays out the card once. The requested types are split into icons (types
 * listed by allShareTypes) and operations. Icons go in a three-column grid and operations as
 * stacked pill buttons under them. The card's final height is the bottom of the last button plus a
 * margin. A button tap gives the delegate its type through the button tag and then slides the card
 * away.
 */
#include "ui/ZVShareActivity.h"

#include <algorithm>
#include <cmath>

#include "media/UIImageView+ZorCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "ui/UIColor+Hex.h"

namespace {

// Horizontal margin of the card on each side of the screen.
constexpr double kSide = 33;

gfx::Size screenSize() {
    return ui::Screen::main().bounds().size;
}

gfx::Color hex(const std::string& text) {
    return colorWithHexColorString(text, 1);
}

// A share icon: the title centred 10 points under the image at its full
// width, which the title insets mean; the platform's placement would cut it
// to the width the image leaves.
class ShareIconButton : public ui::Button {
  public:
    ShareIconButton() : ui::Button(gfx::Rect{}, ui::ButtonType::Custom) {}
    gfx::Rect titleRectForContentRect(const gfx::Rect& contentRect) const override {
        auto* self = const_cast<ShareIconButton*>(this);
        // The title is measured within 100 by 100 points, then centred across the whole content
        // rect; a 40-wide title in a 50-wide rect starts 5 points in.
        const gfx::Size title = self->titleLabel()->sizeThatFits({100, 100});
        const auto image = currentImage();
        // With no image, the title sits 10 points below the content top.
        const double top = contentRect.minY() + (image ? image->size().height : 0) + 10;
        return {contentRect.minX() + (contentRect.width() - title.width) / 2, top, title.width,
                title.height};
    }
};

}  // namespace

ZVShareActivity::ZVShareActivity() {
    titles_ = {{1, "朋友圈"},   {2, "微信"},     {3, "QQ"},         {4, "QQ空间"},
               {5, "微博"},     {6, "复制链接"}, {7, "instragram"}, {8, "举 报"},
               {9, "保存相册"}, {10, "删 除"},   {11, "添加精选"},  {12, "移除精选"}};
    images_ = {{1, "share_moments"},   {2, "share_wechat"},      {3, "share_qq"},
               {4, "share_qzone"},     {5, "share_weibo"},       {6, "share_copylink"},
               {7, "share_instagram"}, {8, "share_report"},      {9, "share_download"},
               {10, "share_delete"},   {11, "share_choice_add"}, {12, "share_choice_remove"}};
    isOnlyShareButton_ = true;
    // The cast truncates: a 375-point screen gives (375 - 240) / 3 = 45, and a 320-point screen
    // gives 26.
    shareButtonBetweenWidth_ = static_cast<long>((screenSize().width - 200 - 40) / 3);
}

std::vector<long> ZVShareActivity::allShareTypes() {
    return {1, 2, 3, 4, 5, 6};
}

std::shared_ptr<ZVShareActivity> ZVShareActivity::initWithImageUrl(
    const std::optional<std::string>& imageUrl, const std::vector<long>& shareTypesArray,
    std::weak_ptr<ZVShareActivityDelegate> delegate, bool showTitleSpace) {
    auto panel = std::make_shared<ZVShareActivity>();
    const gfx::Size screen = screenSize();
    panel->setUpOverlay({0, 0, screen.width, screen.height});
    // An expired delegate leaves delegate_ unset; setDelegate can supply one later.
    if (!delegate.expired()) panel->delegate_ = std::move(delegate);
    // This must be set before creatButtonsWithImageUrl, which colours the heading label with it.
    panel->labelColor_ = hex("7e7e7e");
    panel->creatButtonsWithImageUrl(imageUrl, shareTypesArray, showTitleSpace);
    return panel;
}

std::shared_ptr<ui::View> ZVShareActivity::creatTitleLabelWith(const std::string& text,
                                                               double top) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setFont(gfx::Font::systemFont(12));
    label->setTextColor(labelColor_);
    label->setNumberOfLines(2);
    label->sizeToFit();
    // Centres on the card's width, so addBackGroundView must have run first.
    const double cardWidth = backGroundView_->bounds().width();
    const gfx::Size size = label->frame().size;
    label->setFrame({(cardWidth - size.width) / 2, top, size.width, size.height});
    isHadTitle_ = true;
    return label;
}

std::shared_ptr<ui::Button> ZVShareActivity::makeButton(long type, bool icon) {
    auto button = icon ? std::make_shared<ShareIconButton>()
                       : ui::Button::buttonWithType(ui::ButtonType::Custom);
    // The tag carries the share type that didClickOnShareButton forwards to the delegate.
    button->setTag(static_cast<int>(type));
    if (auto it = images_.find(type); it != images_.end())
        button->setImage(gfx::Image::named(it->second));
    if (auto it = titles_.find(type); it != titles_.end()) button->setTitle(it->second);
    button->setTitleColor(hex("515151"));
    // The handler captures this; onTap runs it only while the panel is still alive.
    onTap(*button, [this](ui::Button& b) { didClickOnShareButton(b); });
    return button;
}

void ZVShareActivity::creatButtonsWithImageUrl(const std::optional<std::string>& imageUrl,
                                               const std::vector<long>& shareTypes,
                                               bool showTitleSpace) {
    activityHeight_ = 0;
    postionIndexNumber_ = 0;
    const gfx::Size screen = screenSize();
    const double cardWidth = screen.width - 2 * kSide;
    // The card swallows taps so they never reach the dim area's recogniser.
    addBackGroundView({kSide, screen.height, cardWidth, 0}, hex("f7f7f7"));
    // The card starts below the screen with zero height, and clipping hides its children until the
    // closing animation grows it.
    backGroundView_->setClipsToBounds(true);
    backGroundView_->layer()->setCornerRadius(18);
    backGroundView_->layer()->setBorderWidth(0.5);
    backGroundView_->layer()->setBorderColor(hex("d9d9d9"));

    std::vector<long> icons, operations;
    const auto all = allShareTypes();
    for (long t : shareTypes)
        (std::find(all.begin(), all.end(), t) != all.end() ? icons : operations).push_back(t);

    double titleTop = 30;
    if (showTitleSpace) {
        const double coverSize = 55, coverTop = 18;
        auto white =
            std::make_shared<ui::View>(gfx::Rect{0, 0, cardWidth, coverTop + coverSize + 18});
        white->setBackgroundColor(gfx::Color::whiteColor());
        // The white strip ignores touches, so taps on it fall through to the card beneath.
        white->setUserInteractionEnabled(false);
        backGroundView_->addSubview(white);
        auto cover = std::make_shared<ui::ImageView>(gfx::Rect{18, coverTop, coverSize, coverSize});
        cover->layer()->setCornerRadius(9);
        cover->setClipsToBounds(true);
        backGroundView_->addSubview(cover);
        zor_setImageWithURL(cover, imageUrl.value_or(""), nullptr, 0, {});
        auto label = std::make_shared<ui::Label>();
        label->setText("发布成功");
        label->setFont(gfx::Font::boldSystemFont(18));
        label->setTextColor(hex("3e3e3e"));
        label->sizeToFit();
        const gfx::Size ls = label->frame().size;
        label->setFrame(
            {18 + coverSize + 15, coverTop + (coverSize - ls.height) / 2, ls.width, ls.height});
        backGroundView_->addSubview(label);
        auto close = ui::Button::buttonWithType(ui::ButtonType::Custom);
        close->setFrame({cardWidth - 18 - 20, 18, 20, 20});
        close->setImage(gfx::Image::named("gray_close"));
        onTap(*close, [this](ui::Button&) { cancel(); });
        backGroundView_->addSubview(close);
        auto line = std::make_shared<ui::View>(gfx::Rect{0, white->frame().maxY(), cardWidth, 0.5});
        line->setBackgroundColor(hex("d9d9d9"));
        backGroundView_->addSubview(line);
        // With the header, the heading sits 15 points under the strip: 18 + 55 + 18 + 15 = 106.
        titleTop = white->frame().maxY() + 15;
    }
    backGroundView_->addSubview(creatTitleLabelWith("分享到", titleTop));

    double lastBottom = 0;
    bool placed = false;
    if (!icons.empty()) {
        isHadShareButton_ = true;
        // Three 50-point columns with four equal gaps; a 375-point screen gives a 309-point card
        // and a gap of (309 - 150) / 4 = 39.75.
        const double gap = (cardWidth - 150) / 4;
        const double top = showTitleSpace ? 145 : 70;
        for (std::size_t n = 0; n < icons.size(); ++n) {
            const long i = static_cast<long>(n) + 1;
            auto button = makeButton(icons[n], true);
            button->setFrame(
                {gap + (gap + 50) * ((i - 1) % 3), top + 85 * ((i + 2) / 3 - 1), 50, 60});
            button->titleLabel()->setFont(gfx::Font::systemFont(11));
            button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
            button->setContentVerticalAlignment(ui::ContentVerticalAlignment::Top);
            const gfx::Size imageSize =
                button->currentImage() ? button->currentImage()->size() : gfx::Size{};
            const double titleWidth = button->titleLabel()->sizeThatFits({100, 100}).width;
            // The insets push the title below the image and shift it left across the image to
            // centre it; a 40-wide image and a 30-wide title give a left inset of -35.
            // ShareIconButton's title rect then sets the final place.
            button->setTitleEdgeInsets({imageSize.height + 10,
                                        (imageSize.width - titleWidth) / 2 - imageSize.width, 0,
                                        0});
            backGroundView_->addSubview(button);
            ++postionIndexNumber_;
            // This tracks the last icon's bottom; the final value is recomputed after the
            // operations.
            activityHeight_ = button->frame().maxY();
            lastBottom = activityHeight_;
            placed = true;
        }
    }
    for (std::size_t n = 0; n < operations.size(); ++n) {
        auto button = makeButton(operations[n], false);
        // The first operation sits 30 points below the icons, or at y = 30 when no icon was placed
        // and lastBottom is still 0; later ones are 15 points apart.
        const double top = lastBottom + (n == 0 ? 30 : 15);
        button->setFrame({(cardWidth - 231) / 2, top, 231, 35});
        button->titleLabel()->setFont(gfx::Font::systemFont(13));
        button->layer()->setCornerRadius(17.5);
        button->layer()->setBorderWidth(0.5);
        button->layer()->setBorderColor(hex("d9d9d9"));
        button->setImageEdgeInsets({0, 0, 0, 15});
        backGroundView_->addSubview(button);
        ++postionIndexNumber_;
        lastBottom = button->frame().maxY();
        placed = true;
    }
    // The card height is the last bottom plus 30, or just 30 with nothing placed; the card is then
    // animated to the vertical centre.
    activityHeight_ = (placed ? lastBottom : 0) + 30;
    const double height = activityHeight_;
    ui::View::animate(kAnimation, [this, screen, cardWidth, height] {
        backGroundView_->setFrame({kSide, (screen.height - height) / 2, cardWidth, height});
    });
}

void ZVShareActivity::tappedCancel() {
    const gfx::Size screen = screenSize();
    // Shrinks the card to zero height below the screen, the rect it started from, while dismiss
    // fades the overlay.
    dismiss({kSide, screen.height, screen.width - 2 * kSide, 0});
}

void ZVShareActivity::didClickOnShareButton(ui::Button& button) {
    // The delegate gets the type before the panel closes; with no delegate, the panel still
    // closes.
    if (auto d = delegate()) d->didClickOnShareButton(button.tag());
    tappedCancel();
}

void ZVShareActivity::share(const std::shared_ptr<ui::ViewController>& host,
                            const std::string& shareUrl, const std::string& title,
                            const std::string& content, gfx::ImagePtr image, long shareType,
                            ZVShareCompletion completion) {
    // Builds the action with the instagram flag set, so type 7 posts to Instagram here; from is
    // filled in by performShare.
    performShare({host, {}, shareUrl, title, content, std::move(image), shareType, true},
                 std::move(completion));
}
