/*
 * Lays out and draws one input row: a title label capped at 75 points wide, a text field taking
 * the width to its right, and a 0.5-point grey line along the bottom. The first layoutSubviews
 * adds a tap recognizer that holds the row weakly and makes the field first responder.
 */
#include "wallet/ZVInputView.h"

#include <algorithm>

#include "platform/graphics/Context.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "ui/UIColor+Hex.h"

namespace {
constexpr double kSide = 12, kTitleMaxWidth = 75, kTitleHeight = 15, kFieldGap = 14;
constexpr double kFieldHeight = 30, kHairline = 0.5;
}  // namespace

ZVInputView::ZVInputView(const gfx::Rect& frame) : ui::View(frame) {
    setBackgroundColor(gfx::Color::whiteColor());
    labelTitle_ = std::make_shared<ui::Label>();
    labelTitle_->setFont(gfx::Font::systemFont(15));
    labelTitle_->setTextColor(colorWithHexColorString("7e7e7e", 1));
    addSubview(labelTitle_);
    textField_ = std::make_shared<ui::TextField>();
    textField_->setFont(gfx::Font::systemFont(15));
    textField_->setTextColor(colorWithHexColorString("191919", 1));
    textField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    addSubview(textField_);
}

void ZVInputView::tapView() {
    textField_->becomeFirstResponder();
}

void ZVInputView::layoutSubviews() {
    // The recognizer needs the row's shared pointer, which the constructor has not.
    if (!tapAdded_) {
        tapAdded_ = true;
        std::weak_ptr<ui::View> weak = weak_from_this();
        addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](auto&) {
            if (auto self = std::static_pointer_cast<ZVInputView>(weak.lock())) self->tapView();
        }));
    }
    const gfx::Rect b = bounds();
    // Narrow titles keep their own width and longer ones are cut at 75, so the field never starts
    // past 12 + 75 + 14 = 101.
    const double titleWidth =
        std::min(kTitleMaxWidth, labelTitle_->sizeThatFits({kTitleMaxWidth, kTitleHeight}).width);
    // As tall as the glyphs, centred on the 15-point line, so none is cut.
    const double titleHeight =
        std::max(kTitleHeight, labelTitle_->sizeThatFits({kTitleMaxWidth, 100}).height);
    labelTitle_->setFrame({kSide, (b.height() - titleHeight) / 2, titleWidth, titleHeight});
    // With a 60-point title the field starts at 86, and in a 375-wide row it is 375 - 12 - 86 =
    // 277 wide; rows too narrow clamp it at 0.
    const double x = kSide + titleWidth + kFieldGap;
    textField_->setFrame(
        {x, (b.height() - kFieldHeight) / 2, std::max(0.0, b.width() - kSide - x), kFieldHeight});
}

void ZVInputView::drawRect(gfx::Context& context, const gfx::Rect& rect) {
    ui::View::drawRect(context, rect);
    const gfx::Rect b = bounds();
    context.setFillColor(colorWithHexColorString("d9d9d9", 1));
    // Painted after the view's own drawing and inside the bounds, so the hairline covers the row's
    // bottom half-point.
    context.fillRect({0, b.height() - kHairline, b.width(), kHairline});
}
