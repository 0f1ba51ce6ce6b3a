/*
 * A telephone keypad screen that keeps the typed number in dialNumber_. setupView lays out twelve
 * round keys in a three-column grid, plus a number label, a delete button and two extra buttons.
 * Each key's tag carries its value; dialAction turns the tag into text and appends it,
 * deleteAction keeps all but the last UTF-16 unit, and both go through setDialNumber, which
 * refreshes the label and shows the delete button only while the number is not empty.
 */
#include "calls/ZVDialViewController.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "ui/UIColor+Hex.h"

ZVDialViewController::ZVDialViewController() {
    setHidesBottomBarWhenPushed(true);
    setEdgesForExtendedLayout(ui::RectEdge::All);
    setTitle("拔号");
}

void ZVDialViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    setupView();
    // Starts empty, so the label is blank and the delete button hidden.
    setDialNumber("");
}

void ZVDialViewController::setDialNumber(std::string number) {
    dialNumber_ = std::move(number);
    // Before setupView has made the views, only the stored number changes.
    if (!buttonDelete_) return;
    buttonDelete_->setHidden(foundation::utf16Length(dialNumber_) == 0);
    labelNumber_->setText(dialNumber_);
}

void ZVDialViewController::dialAction(ui::Control& key) {
    const long tag = key.tag();
    // Tags kTagStar and kTagHash become "*" and "#"; any other tag, including 0 on the eleventh
    // key, is written as its number.
    const std::string text = tag == kTagStar ? "*" : tag == kTagHash ? "#" : std::to_string(tag);
    setDialNumber(dialNumber_ + text);
}

void ZVDialViewController::deleteAction() {
    const std::size_t length = foundation::utf16Length(dialNumber_);
    // An empty number has nothing to delete.
    if (length == 0) return;
    setDialNumber(foundation::utf16Prefix(dialNumber_, length - 1));
}

void ZVDialViewController::setupView() {
    const auto root = view();
    const double w = root->bounds().width(), h = root->bounds().height();
    // On a height of 667, top = (667 − 280 − 30 − 64) / 2 = 146.5, so the first key row starts at
    // y 210.5.
    const double top = (h - 280 - 30 - 64) / 2;
    const auto self = std::static_pointer_cast<ZVDialViewController>(shared_from_this());
    const gfx::Color keyBorder = colorWithHexString("#28343B", 1).value_or(gfx::Color::black());
    for (int k = 1; k <= 12; ++k) {
        // k % 3 of 0 maps to column 3, so k runs across columns 1 to 3; e.g. k 11 lands in column
        // 2 of row 3.
        const int column = k % 3 == 0 ? 3 : k % 3;
        const int row = (k - 1) / 3;
        auto key = ui::Button::buttonWithType(ui::ButtonType::System);
        // On a width of 375 the gap is (375 − 210) / 4 = 41.25, giving key x positions of 41.25,
        // 152.5 and 263.75.
        key->setFrame({(w - 210) / 4 * column + (column - 1) * 70, top + 64 + row * 80, 70, 70});
        // The eleventh key carries 0, and keys 10 and 12 carry kTagStar and kTagHash.
        const long tag = k == 11 ? 0 : k;
        key->setTag(tag);
        key->setTitle(k == 10 ? "*" : k == 12 ? "#" : std::to_string(tag));
        key->titleLabel()->setFont(gfx::Font::systemFont(25));
        // A radius of 35 on a 70-point key makes it a circle.
        key->layer()->setCornerRadius(35);
        key->layer()->setBorderColor(keyBorder);
        key->layer()->setBorderWidth(1);
        key->setClipsToBounds(true);
        key->addTarget(self, &ZVDialViewController::dialAction, ui::ControlEvents::TouchUpInside);
        root->addSubview(key);
    }
    // The number label sits b + 64 from the top and the two extra buttons at h − b.
    const double b = (top - 30) / 2;
    labelNumber_ = std::make_shared<ui::Label>(gfx::Rect{0, b + 64, w, 30});
    labelNumber_->setTextAlignment(gfx::TextAlignment::Center);
    labelNumber_->setFont(gfx::Font::systemFont(30));
    root->addSubview(labelNumber_);
    buttonDelete_ = ui::Button::buttonWithType(ui::ButtonType::System);
    buttonDelete_->setFrame({w - 60, b + 64, 30, 30});
    buttonDelete_->setTitle("X");
    buttonDelete_->addTarget(self, &ZVDialViewController::deleteAction,
                             ui::ControlEvents::TouchUpInside);
    buttonDelete_->setHidden(true);
    root->addSubview(buttonDelete_);
    struct Extra {
        const char* title;
        double x;
        void (ZVDialViewController::*action)();
    };
    // Each extra button is 80 wide, 50 points in from its edge.
    for (const Extra& e : {Extra{"随机", 50, &ZVDialViewController::randomAction},
                           Extra{"拨号", w - 50 - 80, &ZVDialViewController::callAction}}) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::System);
        button->setFrame({e.x, h - b, 80, 30});
        button->setTitle(e.title);
        button->addTarget(self, e.action, ui::ControlEvents::TouchUpInside);
        root->addSubview(button);
    }
}
