/*
 * Builds a search bar from a text field and a cancel button that starts hidden, then passes their
 * events outward. FieldDelegate answers the field's questions by asking the bar's delegate, and
 * says yes when there is none. The field's editing-changed target and the button's tap call
 * textChanged and cancelPressed. Each of these tells the owning controller's hook first and then
 * the delegate. Layout centres the field vertically and leaves room at its right for the cancel
 * button only while it shows. Drawing paints the bar background in every style but Minimal.
 */
#include "platform/ui/SearchBar.h"

#include <algorithm>

#include "platform/graphics/Context.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace ui {

namespace {

// The field is at most this tall: in a bar shorter than 28 points, layoutSubviews shrinks it to
// the bar's height.
constexpr double kFieldHeight = 28;
constexpr double kMargin = 8;
constexpr double kCancelWidth = 44;
constexpr double kIconSide = 14;

// Only the Minimal style gets a grey field; Default and Prominent both get a white one.
gfx::Color fieldColor(SearchBarStyle style) {
    // The minimal field sits on a navigation bar and needs a visible well.
    return style == SearchBarStyle::Minimal ? gfx::Color::rgba(0.89, 0.89, 0.91)
                                            : gfx::Color::whiteColor();
}

// The magnifier drawn at the field's left.
class MagnifierView : public View {
  public:
    // The frame is 22 by 14 points, wider than the glyph, which ends at x 18.5. Interaction is off
    // so a tap on the icon reaches the field rather than stopping here.
    MagnifierView() : View(gfx::Rect{0, 0, kIconSide + 8, kIconSide}) {
        setUserInteractionEnabled(false);
    }
    // A ring in the square from (7,1), 9 points across, and a round-capped handle from its lower
    // right, all in the icon's own coordinates.
    void drawRect(gfx::Context& c, const gfx::Rect&) override {
        c.setStrokeColor(gfx::Color::rgba(0.56, 0.56, 0.58));
        c.setLineWidth(1.5);
        c.strokeEllipse({7, 1, 9, 9});
        c.setLineCap(gfx::LineCap::Round);
        c.beginPath();
        c.moveTo({14.5, 8.5});
        c.lineTo({18.5, 12.5});
        c.strokePath();
    }
};

}  // namespace

// Bridges the field's delegate answers to the bar's delegate.
class SearchBar::FieldDelegate : public TextFieldDelegate {
  public:
    explicit FieldDelegate(SearchBar& bar) : bar_(bar) {}
    // With no delegate, or one that has been freed, editing may begin.
    bool textFieldShouldBeginEditing(TextField&) override {
        auto d = bar_.delegate();
        return !d || d->searchBarShouldBeginEditing(bar_);
    }
    void textFieldDidBeginEditing(TextField&) override {
        // The controller's hook runs first, so the search is already active, with the cancel
        // button shown, when the delegate hears that editing began.
        if (bar_.hooks_.didBeginEditing) bar_.hooks_.didBeginEditing();
        if (auto d = bar_.delegate()) d->searchBarTextDidBeginEditing(bar_);
    }
    bool textFieldShouldEndEditing(TextField&) override {
        auto d = bar_.delegate();
        return !d || d->searchBarShouldEndEditing(bar_);
    }
    void textFieldDidEndEditing(TextField&) override {
        if (auto d = bar_.delegate()) d->searchBarTextDidEndEditing(bar_);
    }
    // The return key only tells the delegate that search was pressed. Returning true lets the
    // field go on with its normal return handling.
    bool textFieldShouldReturn(TextField&) override {
        if (auto d = bar_.delegate()) d->searchBarSearchButtonClicked(bar_);
        return true;
    }

  private:
    SearchBar& bar_;
};

SearchBar::SearchBar() : SearchBar(gfx::Rect{0, 0, 320, kHeight}) {}

SearchBar::SearchBar(const gfx::Rect& frame) : View(frame) {
    build();
}

SearchBar::~SearchBar() {
    // The field may outlive the bar in a window's first-responder slot.
    field_->setDelegate({});
}

void SearchBar::build() {
    field_ = std::make_shared<TextField>();
    field_->setFont(gfx::Font::systemFont(14));
    field_->setBackgroundColor(fieldColor(style_));
    field_->layer()->setCornerRadius(5);
    field_->layer()->setMasksToBounds(true);
    field_->setLeftView(std::make_shared<MagnifierView>());
    field_->setLeftViewMode(TextFieldViewMode::Always);
    field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field_->setReturnKeyType(ReturnKeyType::Search);
    // The bar keeps the only member pointer to its field delegate, so the delegate lives as long
    // as the bar.
    fieldDelegate_ = std::make_shared<FieldDelegate>(*this);
    field_->setDelegate(fieldDelegate_);
    field_->addTarget([this](Control&) { textChanged(); }, ControlEvents::EditingChanged, this);
    addSubview(field_);

    cancel_ = std::make_shared<Button>();
    cancel_->setTitle("取消");
    cancel_->setTitleColor(gfx::Color::rgba(0, 0.48, 1));
    cancel_->titleLabel()->setFont(gfx::Font::systemFont(15));
    cancel_->setHidden(true);
    cancel_->addTarget([this](Control&) { cancelPressed(); }, ControlEvents::TouchUpInside, this);
    addSubview(cancel_);
}

const std::string& SearchBar::text() const {
    return field_->text();
}

void SearchBar::setText(std::string text) {
    field_->setText(std::move(text));
}

const std::string& SearchBar::placeholder() const {
    return field_->placeholder();
}

void SearchBar::setPlaceholder(std::string placeholder) {
    field_->setPlaceholder(std::move(placeholder));
}

void SearchBar::setSearchBarStyle(SearchBarStyle style) {
    style_ = style;
    field_->setBackgroundColor(fieldColor(style));
    setNeedsDisplay();
}

void SearchBar::setBackgroundImage(gfx::ImagePtr image) {
    backgroundImage_ = std::move(image);
    setNeedsDisplay();
}

void SearchBar::setBarTintColor(std::optional<gfx::Color> color) {
    barTint_ = color;
    setNeedsDisplay();
}

void SearchBar::setTranslucent(bool translucent) {
    translucent_ = translucent;
    setNeedsDisplay();
}

TextAutocapitalizationType SearchBar::autocapitalizationType() const {
    return field_->autocapitalizationType();
}

void SearchBar::setAutocapitalizationType(TextAutocapitalizationType type) {
    field_->setAutocapitalizationType(type);
}

void SearchBar::tintColorDidChange() {
    cancel_->setTitleColor(tintColor());
}

// The animated flag is not used: the button shows or hides at once. The new layout widens or
// narrows the field to match.
void SearchBar::setShowsCancelButton(bool shows, bool) {
    showsCancel_ = shows;
    cancel_->setHidden(!shows);
    setNeedsLayout();
}

bool SearchBar::becomeFirstResponder() {
    return field_->becomeFirstResponder();
}

bool SearchBar::resignFirstResponder() {
    return field_->resignFirstResponder();
}

bool SearchBar::isFirstResponder() const {
    return field_->isFirstResponder();
}

// A width of zero or less keeps the current frame width. The height is always kHeight.
gfx::Size SearchBar::sizeThatFits(gfx::Size size) const {
    return {size.width > 0 ? size.width : frame().width(), kHeight};
}

void SearchBar::layoutSubviews() {
    View::layoutSubviews();
    const auto b = bounds();
    // For example, a 320 by 44 bar showing cancel gives right = 52. The field is then at (8, 8),
    // 260 wide and 28 high, and cancel starts at x = 272.
    const double right = showsCancel_ ? kCancelWidth + kMargin : kMargin;
    const double fieldHeight = std::min(kFieldHeight, b.height());
    field_->setFrame({kMargin, (b.height() - fieldHeight) / 2,
                      std::max(0.0, b.width() - kMargin - right), fieldHeight});
    // The cancel frame is set even while the button is hidden, so showing it needs only a new
    // layout.
    cancel_->setFrame({b.width() - kCancelWidth - kMargin / 2, 0, kCancelWidth, b.height()});
}

void SearchBar::drawRect(gfx::Context& c, const gfx::Rect& rect) {
    // A Minimal bar draws nothing, leaving the superview visible around the field.
    if (style_ == SearchBarStyle::Minimal) return;
    const double alpha = translucent_ ? 0.85 : 1;
    c.save();
    // Multiplying keeps any opacity already set on the context. save and restore keep the change
    // from reaching later drawing.
    c.setAlpha(c.alpha() * alpha);
    if (backgroundImage_) {
        // The image stretches over the whole bounds, while the tint fill covers only the rect
        // being redrawn.
        c.drawImage(*backgroundImage_, bounds());
    } else {
        c.setFillColor(barTint_.value_or(gfx::Color::rgba(0.79, 0.79, 0.81)));
        c.fillRect(rect);
    }
    c.restore();
}

void SearchBar::textChanged() {
    // The controller's hook asks its results updater to refresh, but only while the search is
    // active.
    if (hooks_.textDidChange) hooks_.textDidChange();
    if (auto d = delegate()) d->searchBarTextDidChange(*this, text());
}

void SearchBar::cancelPressed() {
    // The delegate hears the press before the controller ends the search,
    // as a screen may read the text that is about to be cleared.
    if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
    if (hooks_.cancelled) hooks_.cancelled();
}

}  // namespace ui
