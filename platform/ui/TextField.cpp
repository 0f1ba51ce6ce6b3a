/*
 * A single-line editable text control whose text and attributes live in the TextAttributes base.
 * Any text change ends in textChanged, which redraws and runs updateAccessories to attach the left
 * view, right view and clear button and hide each by its mode and the editing state. The rect
 * methods place text and side views inside the border inset. drawRect draws the border,
 * background, placeholder or text and caret. Editing starts and ends through the first-responder
 * calls, and every edit funnels through replace, which lets the delegate veto it and fires
 * EditingChanged.
 */
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/detail/TextSupport.h"

namespace ui {

using foundation::TextRange;
using gfx::Rect;
using gfx::Size;

namespace {

constexpr double kClearButtonSide = 19;

// Rendered once and shared by every field: a grey disc with a white cross drawn from 6 to 13 on
// both axes of the 19-point square.
gfx::ImagePtr clearButtonImage() {
    static const gfx::ImagePtr image =
        gfx::Image::render({kClearButtonSide, kClearButtonSide}, 2, false, [](gfx::Context& c) {
            c.setFillColor(gfx::Color::white(0.7));
            c.fillEllipse({0, 0, kClearButtonSide, kClearButtonSide});
            c.setStrokeColor(gfx::Color::whiteColor());
            c.setLineWidth(1.5);
            c.beginPath();
            c.moveTo({6, 6});
            c.lineTo({13, 13});
            c.moveTo({13, 6});
            c.lineTo({6, 13});
            c.strokePath();
        });
    return image;
}

gfx::TextAlignment resolved(gfx::TextAlignment a) {
    // Natural is drawn as Left here.
    return a == gfx::TextAlignment::Natural ? gfx::TextAlignment::Left : a;
}

// One line of text in a rect: aligned, centred vertically; while editing a
// line wider than the rect shows its end (where the caret is).
struct PlacedLine {
    gfx::TextLayout layout;
    gfx::Point origin;
};

PlacedLine placeLine(const gfx::AttributedString& text, const Rect& rect,
                     gfx::TextAlignment alignment, bool editing) {
    gfx::TextLayout::Options o;
    o.numberOfLines = 1;
    // When not editing, the line gets the rect's width (at least 1) and is truncated at the tail.
    // While editing it has no width and is clipped, so its full width can be measured.
    if (!editing) {
        o.width = std::max(1.0, rect.width());
        o.lineBreakMode = gfx::LineBreakMode::TruncateTail;
    } else {
        o.lineBreakMode = gfx::LineBreakMode::Clip;
    }
    gfx::TextLayout layout(text, o);
    const Size s = layout.size();
    double x = rect.x();
    if (editing) {
        // The layout has no width of its own: place it by the alignment.
        if (s.width > rect.width())
            x = rect.maxX() - s.width;
        else if (resolved(alignment) == gfx::TextAlignment::Center)
            x += (rect.width() - s.width) / 2;
        else if (resolved(alignment) == gfx::TextAlignment::Right)
            x = rect.maxX() - s.width;
    } else {
        // Alignment needs a width, so only the width-bound layout is rebuilt with it; the size
        // measured before is kept for vertical centring.
        o.alignment = resolved(alignment);
        layout = gfx::TextLayout(text, o);
    }
    return {layout, {x, rect.y() + (rect.height() - s.height) / 2}};
}

}  // namespace

TextField::TextField() : TextAttributes(gfx::Font::systemFont(17)) {}

TextField::TextField(const Rect& frame)
    : Control(frame), TextAttributes(gfx::Font::systemFont(17)) {}

TextField::~TextField() = default;

void TextField::attach(const std::shared_ptr<View>& view) {
    // Does nothing for a null view, for a view that is already a subview, or while weak_from_this
    // is empty. Accessories made before the field has an owning pointer are attached on a later
    // call.
    if (!view || weak_from_this().expired() || view->superview().get() == this) return;
    addSubview(view);
}

// ---- Text

void TextField::textChanged() {
    setNeedsDisplay();
    updateAccessories();
}

void TextField::textAttributesChanged(TextChange change) {
    // Font, colour and alignment changes only need a redraw.
    if (change != TextChange::Text) {
        setNeedsDisplay();
        return;
    }
    // New text puts the caret at its end.
    selection_ = {foundation::utf16Length(text_), 0};
    textChanged();
}

void TextField::setPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    attributedPlaceholder_.reset();
    setNeedsDisplay();
}

void TextField::setAttributedPlaceholder(std::optional<gfx::AttributedString> placeholder) {
    // A none placeholder empties the plain placeholder as well.
    placeholder_ = placeholder ? placeholder->string() : std::string();
    attributedPlaceholder_ = std::move(placeholder);
    setNeedsDisplay();
}

std::string TextField::displayText() const {
    // Bullets stand in for the characters while secure entry is on; text_ keeps the real text.
    return traits_.secureTextEntry ? detail::bullets(text_) : text_;
}

void TextField::setBorderStyle(TextBorderStyle style) {
    borderStyle_ = style;
    setNeedsDisplay();
    // Layout is needed too, since the clear button's rect depends on the border inset.
    setNeedsLayout();
}

void TextField::setBackground(gfx::ImagePtr image) {
    background_ = std::move(image);
    setNeedsDisplay();
}

void TextField::setDisabledBackground(gfx::ImagePtr image) {
    disabledBackground_ = std::move(image);
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool on) {
    traits_.secureTextEntry = on;
    setNeedsDisplay();
}

// ---- Side views

void TextField::setLeftView(std::shared_ptr<View> view) {
    // The old view is removed only if it is still this field's child, so a view moved elsewhere is
    // left alone.
    if (leftView_ && leftView_->superview().get() == this) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    updateAccessories();
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
    leftViewMode_ = mode;
    updateAccessories();
}

void TextField::setRightView(std::shared_ptr<View> view) {
    if (rightView_ && rightView_->superview().get() == this) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    updateAccessories();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
    rightViewMode_ = mode;
    updateAccessories();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
    clearButtonMode_ = mode;
    updateAccessories();
}

const std::shared_ptr<Button>& TextField::clearButton() {
    if (!clearButton_) {
        clearButton_ = std::make_shared<Button>();
        clearButton_->setImage(clearButtonImage());
        clearButton_->setAccessibilityLabel("Clear text");
        // Starts hidden; updateAccessories decides when it shows.
        clearButton_->setHidden(true);
        // Captured weakly because the field owns the button, which owns this closure.
        std::weak_ptr<View> weak = weak_from_this();
        clearButton_->addTarget(
            [weak](Control&) {
                if (auto self = std::static_pointer_cast<TextField>(weak.lock()))
                    self->clearPressed();
            },
            ControlEvents::TouchUpInside);
    }
    // Attached on every call, so a button made before the field had an owning pointer is added
    // later.
    attach(clearButton_);
    return clearButton_;
}

bool TextField::shows(TextFieldViewMode mode) const {
    switch (mode) {
        case TextFieldViewMode::Never:
            return false;
        case TextFieldViewMode::WhileEditing:
            return editing_;
        case TextFieldViewMode::UnlessEditing:
            return !editing_;
        case TextFieldViewMode::Always:
            return true;
    }
    return false;
}

bool TextField::isClearButtonShown() const {
    // An empty field never shows its clear button.
    return shows(clearButtonMode_) && !text_.empty();
}

bool TextField::isLeftViewShown() const {
    return leftView_ && shows(leftViewMode_);
}

bool TextField::isRightViewShown() const {
    // The clear button takes the right view's place, so the right view hides whenever the clear
    // button shows.
    return rightView_ && shows(rightViewMode_) && !isClearButtonShown();
}

void TextField::updateAccessories() {
    if (leftView_) {
        attach(leftView_);
        leftView_->setHidden(!isLeftViewShown());
    }
    if (rightView_) {
        attach(rightView_);
        rightView_->setHidden(!isRightViewShown());
    }
    // With mode Never and no button yet, none is made; once made, the button is kept and only
    // hidden.
    if (clearButtonMode_ != TextFieldViewMode::Never || clearButton_)
        clearButton()->setHidden(!isClearButtonShown());
    setNeedsLayout();
    setNeedsDisplay();
}

// ---- Geometry

double TextField::borderInset() const {
    switch (borderStyle_) {
        case TextBorderStyle::None:
            return 0;
        case TextBorderStyle::Line:
        case TextBorderStyle::Bezel:
            return 2;
        case TextBorderStyle::RoundedRect:
            return 7;
    }
    return 0;
}

Rect TextField::textRectForBounds(const Rect& bounds) const {
    const double inset = borderInset();
    double left = bounds.x() + inset, right = bounds.maxX() - inset;
    // Example: bounds 200 by 30 with RoundedRect (inset 7) and the clear button shown. The text
    // runs from 7 to the button's x of 174 (200 minus 7 minus 19), 167 points wide.
    if (isLeftViewShown()) left = std::max(left, leftViewRectForBounds(bounds).maxX());
    if (isClearButtonShown())
        right = std::min(right, clearButtonRectForBounds(bounds).x());
    else if (isRightViewShown())
        right = std::min(right, rightViewRectForBounds(bounds).x());
    return {left, bounds.y(), std::max(0.0, right - left), bounds.height()};
}

Rect TextField::clearButtonRectForBounds(const Rect& bounds) const {
    // The button stays at least 6 points from the right edge, even with no border.
    const double right = bounds.maxX() - std::max(6.0, borderInset());
    return {right - kClearButtonSide, bounds.y() + (bounds.height() - kClearButtonSide) / 2,
            kClearButtonSide, kClearButtonSide};
}

Rect TextField::leftViewRectForBounds(const Rect& bounds) const {
    if (!leftView_) return {};
    // Side views keep their own size, are centred vertically and sit flush with the edges, without
    // the border inset.
    const Size s = leftView_->frame().size;
    return {bounds.x(), bounds.y() + (bounds.height() - s.height) / 2, s.width, s.height};
}

Rect TextField::rightViewRectForBounds(const Rect& bounds) const {
    if (!rightView_) return {};
    const Size s = rightView_->frame().size;
    return {bounds.maxX() - s.width, bounds.y() + (bounds.height() - s.height) / 2, s.width,
            s.height};
}

void TextField::layoutSubviews() {
    const Rect b = bounds();
    // Side views that were moved into another view are not repositioned.
    if (leftView_ && leftView_->superview().get() == this)
        leftView_->setFrame(leftViewRectForBounds(b));
    if (rightView_ && rightView_->superview().get() == this)
        rightView_->setFrame(rightViewRectForBounds(b));
    if (clearButton_) clearButton_->setFrame(clearButtonRectForBounds(b));
}

Size TextField::sizeThatFits(Size) const {
    // The proposed size is ignored. An empty field is measured by its placeholder, and a single
    // space keeps the height above zero when both are empty. Both side views count whatever their
    // modes.
    const std::string shown = text_.empty() ? placeholder_ : displayText();
    const Size s = gfx::TextLayout::measure(shown.empty() ? std::string(" ") : shown, font_);
    double w = std::ceil(s.width) + 2 * borderInset();
    if (leftView_) w += leftView_->frame().width();
    if (rightView_) w += rightView_->frame().width();
    return {w, std::ceil(s.height) + 2 * borderInset()};
}

// ---- Drawing

void TextField::drawRect(gfx::Context& context, const Rect&) {
    const Rect b = borderRectForBounds(bounds());
    switch (borderStyle_) {
        case TextBorderStyle::None:
            break;
        case TextBorderStyle::Line:
            context.setStrokeColor(gfx::Color::black());
            context.setLineWidth(1);
            context.strokeRect(b.insetBy(0.5, 0.5));
            break;
        case TextBorderStyle::Bezel:
            context.setStrokeColor(gfx::Color::white(0.5));
            context.setLineWidth(1);
            context.strokeRect(b.insetBy(0.5, 0.5));
            break;
        case TextBorderStyle::RoundedRect: {
            gfx::Path path = gfx::Path::roundedRect(b.insetBy(0.25, 0.25), 5);
            context.setFillColor(gfx::Color::whiteColor());
            context.fill(path);
            context.setStrokeColor(gfx::Color::white(0.8));
            context.setLineWidth(0.5);
            context.stroke(path);
            break;
        }
    }
    // Rounded-rect fields draw their own white fill and no background image. Other fields use the
    // disabled image only when disabled and one is set, and the normal image otherwise.
    if (borderStyle_ != TextBorderStyle::RoundedRect) {
        const auto& image = !isEnabled() && disabledBackground_ ? disabledBackground_ : background_;
        if (image) context.drawImage(*image, b);
    }
    if (text_.empty() && !placeholder_.empty())
        drawPlaceholderInRect(context, placeholderRectForBounds(bounds()));
    // While editing, the text is drawn even when empty, so the caret shows.
    if (!text_.empty() || editing_)
        drawTextInRect(context,
                       editing_ ? editingRectForBounds(bounds()) : textRectForBounds(bounds()));
}

void TextField::drawTextInRect(gfx::Context& context, const Rect& rect) {
    gfx::TextAttributes a;
    a.font = font_;
    // Disabled text keeps its colour at 45% of its alpha.
    a.foregroundColor = isEnabled() ? textColor_ : textColor_.withAlpha(textColor_.a * 0.45);
    // Secure entry ignores attributed text and draws bullets. Otherwise detail::withDefaults
    // merges the attributed text with the field's font and colour.
    const gfx::AttributedString shown = attributed_ && !traits_.secureTextEntry
                                            ? detail::withDefaults(*attributed_, a)
                                            : gfx::AttributedString(displayText(), a);
    context.save();
    context.clipToRect(rect);
    const PlacedLine line = placeLine(shown, rect, alignment_, editing_);
    if (!shown.empty()) line.layout.draw(context, line.origin);
    if (editing_) {
        // The caret after the selection's start.
        const std::string before =
            traits_.secureTextEntry
                ? detail::bullets(foundation::utf16Substring(text_, 0, selection_.location))
                : foundation::utf16Substring(text_, 0, selection_.location);
        // The caret goes after the text before the selection's start, measured from the line's
        // origin, so it follows an overflowing line shifted left. It is 2 points wide and never
        // drawn past the rect's right edge.
        const double x =
            line.origin.x + (before.empty() ? 0 : gfx::TextLayout::measure(before, font_).width);
        const double h = font_.lineHeight();
        context.setFillColor(tintColor());
        context.fillRect({std::min(x, rect.maxX() - 2), rect.y() + (rect.height() - h) / 2, 2, h});
    }
    context.restore();
}

void TextField::drawPlaceholderInRect(gfx::Context& context, const Rect& rect) {
    gfx::TextAttributes a;
    a.font = font_;
    a.foregroundColor = gfx::Color::white(0.7);
    const gfx::AttributedString shown = attributedPlaceholder_
                                            ? detail::withDefaults(*attributedPlaceholder_, a)
                                            : gfx::AttributedString(placeholder_, a);
    // The placeholder is always laid out as when not editing, so it truncates to the rect.
    const PlacedLine line = placeLine(shown, rect, alignment_, false);
    line.layout.draw(context, line.origin);
}

std::string TextField::accessibilityText() const {
    // Secure fields report bullets rather than their text. An empty field reports its placeholder,
    // or failing that its accessibility label.
    if (!text_.empty()) return traits_.secureTextEntry ? displayText() : text_;
    return placeholder_.empty() ? accessibilityLabel() : placeholder_;
}

// ---- Editing

void TextField::setSelectedRange(TextRange range) {
    selection_ = detail::clampRange(text_, range);
    setNeedsDisplay();
}

void TextField::touchesEnded(const TouchSet& touches, const Event* event) {
    // Whether the touch ended inside is taken before the base call, and `keep` holds the field
    // alive through any actions that call sends.
    const bool inside =
        !touches.empty() && pointInside(touches.front()->locationInView(this), event);
    auto keep = weak_from_this().lock();
    Control::touchesEnded(touches, event);
    // Only a tap that ends inside an enabled field that is not editing begins editing.
    if (inside && isEnabled() && !editing_) becomeFirstResponder();
}

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder() || !window()) return false;
    auto keep = weak_from_this().lock();
    // The delegate may veto editing, and editing_ is set only once the responder change has
    // succeeded.
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!View::becomeFirstResponder()) return false;
    editing_ = true;
    // Clearing on begin also asks the delegate; the caret goes to the end either way.
    if (clearsOnBeginEditing_ && !text_.empty() && askToClear()) setText("");
    selection_ = {foundation::utf16Length(text_), 0};
    updateAccessories();
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEvents::EditingDidBegin);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto keep = weak_from_this().lock();
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
    // The editing state is undone in didResignFirstResponder, not here.
    return View::resignFirstResponder();
}

void TextField::didResignFirstResponder() {
    // Ignores the call when no edit began.
    if (!editing_) return;
    auto keep = weak_from_this().lock();
    editing_ = false;
    updateAccessories();
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEvents::EditingDidEnd);
}

void TextField::replace(TextRange range, const std::string& replacement) {
    range = detail::clampRange(text_, range);
    auto keep = weak_from_this().lock();
    // The delegate sees the range after it is clamped to the text.
    if (auto d = delegate();
        d && !d->textFieldShouldChangeCharactersInRange(*this, range, replacement))
        return;
    // Any edit turns attributed text into plain text.
    attributed_.reset();
    text_ = detail::replaceRange(text_, range, replacement);
    // Example: "abc" with the selection at 1, length 1, and the replacement "XY" gives "aXYc" with
    // the caret at 3.
    selection_ = {range.location + foundation::utf16Length(replacement), 0};
    selection_ = detail::clampRange(text_, selection_);
    textChanged();
    sendActionsForControlEvents(ControlEvents::EditingChanged);
}

void TextField::insertText(const std::string& text) {
    if (!editing_) return;
    // Only a lone line end counts as Return.
    if (text == "\n" || text == "\r") {
        pressReturn();
        return;
    }
    // A single-line field turns pasted line ends into spaces.
    std::string line = text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::replace(line.begin(), line.end(), '\r', ' ');
    replace(selection_, line);
}

void TextField::deleteBackward() {
    if (!editing_) return;
    // When rangeToDeleteBackward gives no range, nothing changes.
    if (auto range = detail::rangeToDeleteBackward(text_, selection_)) replace(*range, "");
}

void TextField::pressReturn() {
    // With the return key enabled automatically, Return on an empty field does nothing.
    if (traits_.enablesReturnKeyAutomatically && text_.empty()) return;
    auto keep = weak_from_this().lock();
    if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) return;
    // As on the platform: a field with an end-on-exit action gives up the keyboard.
    const bool resigns = allControlEvents() & ControlEvents::EditingDidEndOnExit;
    sendActionsForControlEvents(ControlEvents::EditingDidEndOnExit);
    if (resigns) resignFirstResponder();
}

bool TextField::askToClear() {
    auto d = delegate();
    // With no delegate the field always clears.
    return !d || d->textFieldShouldClear(*this);
}

void TextField::clearPressed() {
    auto keep = weak_from_this().lock();
    if (!askToClear()) return;
    // Read before clearing, so EditingChanged fires only when there was text to remove.
    const bool changed = !text_.empty();
    setText("");
    // Pressing clear on a field that is not editing also begins editing, though
    // becomeFirstResponder can still refuse.
    if (!editing_) becomeFirstResponder();
    if (changed) sendActionsForControlEvents(ControlEvents::EditingChanged);
}

}  // namespace ui
