#include "ui/QJShareActivity.h"

#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "ui/UIColor+Hex.h"
#include "ui/UIImage+Extensions.h"

namespace {

constexpr double kIcon = 59;
constexpr double kRow = 94;

gfx::Size screenSize() {
    return ui::Screen::main().bounds().size;
}

gfx::Font helveticaBold(double size) {
    return gfx::Font::withName("Helvetica-Bold", size).value_or(gfx::Font::boldSystemFont(size));
}

}  // namespace

QJShareActivity::QJShareActivity() {
    titles_ = {{1, "微信朋友圈"}, {2, "微信好友"}, {3, "QQ好友"},
               {4, "QQ空间"},     {5, "新浪微博"}, {6, "复制Zor链接"}};
    images_ = {{1, "share_moments"}, {2, "share_wechat"}, {3, "share_qq"},
               {4, "share_qzone"},   {5, "share_weibo"},  {6, "share_copylink_zor"}};
    shareButtonBetweenWidth_ = static_cast<long>((screenSize().width - 236 - 40) / 3);
}

std::vector<long> QJShareActivity::allShareTypes() {
    return {1, 2, 3, 4, 5, 6};
}

std::shared_ptr<QJShareActivity> QJShareActivity::initWithTitle(
    const std::optional<std::string>& title, const std::vector<long>& shareTypesArray,
    std::weak_ptr<QJShareActivityDelegate> delegate,
    const std::optional<std::string>& cancelButtonTitle,
    const std::vector<std::string>& otherButtonTitles) {
    auto panel = std::make_shared<QJShareActivity>();
    panel->isOnlyShareButton_ = !title;
    const gfx::Size screen = screenSize();
    double y0 = 0;
    if (auto host = std::dynamic_pointer_cast<ui::ViewController>(delegate.lock()))
        if (auto nav = host->navigationController();
            nav && !nav->isNavigationBarHidden() && !nav->navigationBar()->isTranslucent())
            y0 = -64;
    panel->setUpOverlay({0, y0, screen.width, screen.height});
    if (!delegate.expired()) panel->delegate_ = std::move(delegate);
    panel->labelColor_ = colorWithHexColorString("#545454", 1);
    panel->creatButtonsWithTitle(title, cancelButtonTitle, shareTypesArray, otherButtonTitles);
    if (!title) {
        panel->backGroundView_->setFrame({0, 0, screen.width, panel->activityHeight_});
        panel->setFrame({0, 0, screen.width, panel->activityHeight_});
    }
    return panel;
}

std::shared_ptr<ui::Label> QJShareActivity::creatTitleLabelWith(const std::string& text) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setTextAlignment(gfx::TextAlignment::Center);
    const gfx::Font font = helveticaBold(14);
    label->setFont(font);
    label->setTextColor(labelColor_);
    label->setNumberOfLines(2);
    label->setFrame({0, 12, screenSize().width, font.lineHeight()});
    return label;
}

gfx::Point QJShareActivity::iconOrigin(long column, long line) const {
    const double gap = static_cast<double>(shareButtonBetweenWidth_);
    return {20 + (column - 1) * (gap + kIcon),
            isHadTitle_ ? activityHeight_ + kRow * (line - 1) : kRow * line - kIcon};
}

std::shared_ptr<ui::Button> QJShareActivity::creatShareButtonWithColumn(long column, long line,
                                                                        long type) {
    const gfx::Point at = iconOrigin(column, line);
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({at.x, at.y, kIcon, kIcon});
    button->setTag(static_cast<int>(type));
    if (auto it = images_.find(type); it != images_.end())
        button->setBackgroundImage(gfx::Image::named(it->second));
    onTap(*button, [this](ui::Button& b) { didClickOnShareButton(b); });
    ++postionIndexNumber_;
    return button;
}

std::shared_ptr<ui::Label> QJShareActivity::creatShareLabelWithColumn(long column, long line,
                                                                      long type) {
    const gfx::Point at = iconOrigin(column, line);
    auto label = std::make_shared<ui::Label>(
        gfx::Rect{at.x, at.y + kIcon + (isHadTitle_ ? 8 : 0), kIcon, 20});
    label->setBackgroundColor(gfx::Color::clear());
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setFont(helveticaBold(10));
    label->setTextColor(labelColor_);
    if (auto it = titles_.find(type); it != titles_.end()) label->setText(it->second);
    return label;
}

std::shared_ptr<ui::Button> QJShareActivity::creatOperationButtonWith(const std::string& title) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setClipsToBounds(true);
    button->layer()->setCornerRadius(5);
    button->setBackgroundImage(createImageWithColor(colorWithHexColorString("#ffffff", 1)));
    button->setTitle(title);
    button->titleLabel()->setFont(
        gfx::Font::withName("Helvetica", 20).value_or(gfx::Font::systemFont(20)));
    button->setTitleColor(colorWithHexColorString("#333333", 1));
    onTap(*button, [this](ui::Button& b) { didClickOnButton(b); });
    return button;
}

void QJShareActivity::creatButtonsWithTitle(const std::optional<std::string>& title,
                                            const std::optional<std::string>& cancelButtonTitle,
                                            const std::vector<long>& shareTypes,
                                            const std::vector<std::string>& otherButtonTitles) {
    activityHeight_ = 0;
    postionIndexNumber_ = 0;
    const gfx::Size screen = screenSize();
    addBackGroundView({0, screen.height, screen.width, 0}, colorWithHexColorString("#f2f2f2", 1));

    if (title) {
        isHadTitle_ = true;
        auto label = creatTitleLabelWith(*title);
        backGroundView_->addSubview(label);
        activityHeight_ = 12 + label->frame().height() + 13;
    }
    if (!shareTypes.empty()) {
        isHadShareButton_ = true;
        for (std::size_t n = 0; n < shareTypes.size(); ++n) {
            const long i = static_cast<long>(n) + 1;
            const long line = (i + 3) / 4, column = (i - 1) % 4 + 1;
            backGroundView_->addSubview(creatShareButtonWithColumn(column, line, shareTypes[n]));
            backGroundView_->addSubview(creatShareLabelWithColumn(column, line, shareTypes[n]));
        }
        const double rows = std::ceil(static_cast<double>(shareTypes.size()) / 4);
        activityHeight_ += isHadTitle_ ? kRow * rows : kRow * rows + 35;
    }
    const double width = screen.width - 20;
    for (std::size_t k = 0; k < otherButtonTitles.size(); ++k) {
        auto button = creatOperationButtonWith(otherButtonTitles[k]);
        button->setTag(static_cast<int>(k));
        activityHeight_ += 10;
        button->setFrame({10, activityHeight_, width, 40});
        activityHeight_ += 40;
        ++postionIndexNumber_;
        backGroundView_->addSubview(button);
    }
    if (cancelButtonTitle) {
        auto button = creatCancelButtonWith(*cancelButtonTitle);
        button->setTag(static_cast<int>(otherButtonTitles.size()));
        if (isHadTitle_ || isHadShareButton_) {
            activityHeight_ += 10;
            button->setFrame({10, activityHeight_, width, 40});
            activityHeight_ += 40 + 20;
        } else {
            button->setFrame({10, 20, width, 40});
            activityHeight_ += 40 + 40;
        }
        ++postionIndexNumber_;
        backGroundView_->addSubview(button);
    }
    if (title) {
        const double height = activityHeight_;
        ui::View::animate(kAnimation, [this, screen, height] {
            backGroundView_->setFrame({0, screen.height - height, screen.width, height});
        });
    }
}

void QJShareActivity::tappedCancel() {
    if (isOnlyShareButton_) return;
    const gfx::Size screen = screenSize();
    dismiss({0, screen.height, screen.width, 0});
}

void QJShareActivity::didClickOnShareButton(ui::Button& button) {
    if (auto d = delegate()) d->didClickOnShareButton(button.tag());
    tappedCancel();
}

void QJShareActivity::didClickOnButton(ui::Button& button) {
    if (auto d = delegate()) d->didClickButtonAtIndex(button.tag());
}

void QJShareActivity::share(const std::shared_ptr<ui::ViewController>& host,
                            const std::string& shareUrl, const std::string& title,
                            const std::string& content, gfx::ImagePtr image, long shareType,
                            ZVShareCompletion completion) {
    performShare({host, {}, shareUrl, title, content, std::move(image), shareType, false},
                 std::move(completion));
}

void QJShareActivity::share(const std::shared_ptr<ui::ViewController>& host,
                            const std::string& fromString, const std::string& shareUrl,
                            const std::string& title, const std::string& content,
                            gfx::ImagePtr image, long shareType, ZVShareCompletion completion) {
    ZVShareAction{host, fromString, shareUrl, title, content, std::move(image), shareType, false}
        .perform(std::move(completion));
}
