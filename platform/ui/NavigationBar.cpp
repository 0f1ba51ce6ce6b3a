/*
 * Builds and lays out a navigation bar. rebuild turns the top item, and the item below it, into
 * subviews: a back button, left and right item views, and a title label or the item's own title
 * view. Item views draw an optional chevron, an image and a title, and send the item's action on a
 * tap. layoutSubviews places the right items first, then shortens the back title until the title
 * fits, then places the back button and left items and centres the title in the room left.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Date.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"

namespace ui {

using gfx::Rect;
using gfx::Size;

namespace {

gfx::Font itemFont() {
    return gfx::Font::systemFont(17);
}

// The system's own back title, in the device's language.
std::string systemBackTitle() {
    return foundation::deviceLocale().starts_with("zh") ? "返回" : "Back";
}

constexpr double kMinimumBackTouchWidth = 44;
// Space between neighbouring items, and between the items and the title.
constexpr double kItemGap = 8;

}  // namespace

// ---- BarButtonItemView

BarButtonItemView::BarButtonItemView(std::shared_ptr<BarButtonItem> item, bool isBackButton)
    : item_(std::move(item)), back_(isBackButton) {}

namespace {

// Width of the back arrow and the gap after it.
constexpr double kBackArrowWidth = 13 + 6;

}  // namespace

// Equal titles return early, so layout trying the same choice again requests no redraw.
void BarButtonItemView::setShownTitle(std::optional<std::string> title) {
    if (title == shownTitle_) return;
    shownTitle_ = std::move(title);
    setNeedsDisplay();
}

std::string BarButtonItemView::accessibilityText() const {
    return item_->title().empty() ? accessibilityLabel() : item_->title();
}

// A fixed item width wins. Otherwise an image replaces the arrow's room (w is assigned, not added)
// and the shown title's width is added, with a floor of 22. For example, an arrow with 40-point
// text gives 19 + 40 = 59.
Size BarButtonItemView::sizeThatFits(Size) const {
    if (item_->width() > 0) return {item_->width(), NavigationBar::kHeight};
    double w = back_ ? kBackArrowWidth : 0;
    if (auto& image = item_->image()) w = image->size().width;
    if (!shownTitle().empty()) w += gfx::TextLayout::measure(shownTitle(), itemFont()).width;
    return {std::max(w, 22.0), NavigationBar::kHeight};
}

// Only back buttons widen: the bounds stretch rightward to 44 points, keeping origin and height,
// so an arrow-only button 19 wide still catches taps up to x 44.
bool BarButtonItemView::pointInside(gfx::Point p, const Event* event) const {
    if (!back_) return View::pointInside(p, event);
    const Rect b = bounds();
    return Rect{b.x(), b.y(), std::max(b.width(), kMinimumBackTouchWidth), b.height()}.contains(p);
}

void BarButtonItemView::touchesBegan(const TouchSet&, const Event*) {
    highlighted_ = true;
}

void BarButtonItemView::touchesEnded(const TouchSet& touches, const Event*) {
    highlighted_ = false;
    // Fires only when the finger lifts over the item.
    for (auto& t : touches)
        if (!pointInside(t->locationInView(this), nullptr)) return;
    item_->sendAction();
}

void BarButtonItemView::touchesCancelled(const TouchSet&, const Event*) {
    highlighted_ = false;
}

// Disabled items draw at 35% of the colour's alpha and highlighted ones at 20%, multiplying when
// both apply. x is where the title starts: after the chevron, or after an image, which then sets x
// even for a back button.
void BarButtonItemView::drawRect(gfx::Context& context, const Rect&) {
    const Rect b = bounds();
    double x = 0;
    gfx::Color color = item_->tintColor().value_or(tintColor());
    if (!item_->isEnabled()) color = color.withAlpha(color.a * 0.35);
    if (highlighted_) color = color.withAlpha(color.a * 0.2);
    if (back_ && !item_->image()) {
        // The platform's chevron, 13 × 21, centred vertically.
        const double top = (b.height() - 21) / 2;
        gfx::Path arrow;
        arrow.moveTo({11, top});
        arrow.lineTo({2, top + 10.5});
        arrow.lineTo({11, top + 21});
        context.setStrokeColor(color);
        context.setLineWidth(3);
        context.stroke(arrow);
        x = kBackArrowWidth;
    }
    if (auto& image = item_->image()) {
        const Size s = image->size();
        context.drawImage(*image, Rect{0, (b.height() - s.height) / 2, s.width, s.height});
        x = s.width;
    }
    if (shownTitle().empty()) return;
    gfx::TextAttributes a;
    a.font = itemFont();
    a.foregroundColor = color;
    gfx::TextLayout layout(gfx::AttributedString(shownTitle(), a), {});
    // The back title shift can push the title partly or wholly out of the bounds; backTitleChoices
    // counts wholly out as taking no room.
    const gfx::Point shift =
        back_ ? BarButtonItem::backButtonTitlePositionAdjustment() : gfx::Point{};
    layout.draw(context, {x + shift.x, (b.height() - layout.size().height) / 2 + shift.y});
}

// ---- NavigationTitleView

NavigationTitleView::NavigationTitleView() {
    setUserInteractionEnabled(false);
}

gfx::AttributedString NavigationTitleView::attributedText() const {
    gfx::TextAttributes a;
    a.font = gfx::Font::boldSystemFont(17);
    a.foregroundColor = gfx::Color::black();
    a.merge(attributes_);
    return gfx::AttributedString(text_, a);
}

Size NavigationTitleView::sizeThatFits(Size) const {
    if (text_.empty()) return {0, NavigationBar::kHeight};
    gfx::TextLayout::Options o;
    o.numberOfLines = 1;
    return {std::ceil(gfx::TextLayout(attributedText(), o).size().width), NavigationBar::kHeight};
}

void NavigationTitleView::drawRect(gfx::Context& context, const Rect&) {
    if (text_.empty()) return;
    gfx::TextLayout::Options o;
    o.width = bounds().width();
    o.numberOfLines = 1;
    o.lineBreakMode = gfx::LineBreakMode::TruncateTail;
    o.alignment = gfx::TextAlignment::Center;
    gfx::TextLayout layout(attributedText(), o);
    layout.draw(context, {0, (bounds().height() - layout.size().height) / 2});
}

// ---- NavigationBar

namespace {

// The bar's own background, drawn again in the space above the bar.
class StatusBackdrop : public View {
  public:
    explicit StatusBackdrop(const NavigationBar& bar) : bar_(bar) {
        setUserInteractionEnabled(false);
    }
    // The bar's background is read at draw time, so later colour or image changes show here too.
    void drawRect(gfx::Context& context, const Rect&) override {
        if (auto color = bar_.backgroundColor()) {
            context.setFillColor(*color);
            context.fillRect(bounds());
        }
        if (bar_.backgroundImage()) context.drawImage(*bar_.backgroundImage(), bounds());
    }

  private:
    const NavigationBar& bar_;
};

}  // namespace

// The hairline sits at the bar's bottom edge and follows its width and bottom through the
// autoresizing mask; the backdrop stays hidden until layout finds room above the bar.
NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
    titleLabel_ = std::make_shared<NavigationTitleView>();
    setBackgroundColor(gfx::Color::white(0.97));
    // An image view, as the platform has it: screens find it by that kind to hide it.
    hairline_ = std::make_shared<ImageView>(Rect{0, frame.height(), frame.width(), 0.5});
    hairline_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
    hairline_->setBackgroundColor(gfx::Color::white(0, 0.3));
    hairline_->setUserInteractionEnabled(false);
    addSubview(hairline_);
    statusBackdrop_ = std::make_shared<StatusBackdrop>(*this);
    statusBackdrop_->setHidden(true);
    addSubview(statusBackdrop_);
}

// With an image the hairline takes its height and drops its own colour; without one it returns to
// the half-point, 30% black line.
void NavigationBar::setShadowImage(gfx::ImagePtr image) {
    shadowImage_ = std::move(image);
    const Rect b = bounds();
    const double h = shadowImage_ ? shadowImage_->size().height : 0.5;
    hairline_->setFrame({0, b.height(), b.width(), h});
    hairline_->setBackgroundColor(shadowImage_ ? std::nullopt
                                               : std::optional(gfx::Color::white(0, 0.3)));
    hairline_->layer()->setContents(shadowImage_);
}

// Only the top item gets a change callback, so edits to it rebuild the bar; callbacks on the old
// items are cleared first so they no longer reach this bar.
void NavigationBar::setItems(std::vector<NavigationItem*> items) {
    for (auto* item : items_) item->onChange_ = nullptr;
    items_ = std::move(items);
    if (auto* top = topItem()) top->onChange_ = [this] { rebuild(); };
    rebuild();
}

void NavigationBar::forgetItems() {
    for (auto* item : items_) item->onChange_ = nullptr;
    items_.clear();
}

void NavigationBar::setBarTintColor(std::optional<gfx::Color> c) {
    barTintColor_ = c;
    updateBackground();
}

void NavigationBar::setTitleTextAttributes(gfx::TextAttributes a) {
    titleAttributes_ = std::move(a);
    titleLabel_->setAttributes(titleAttributes_);
    setNeedsLayout();  // a new font takes new room
}

void NavigationBar::setTranslucent(bool on) {
    translucent_ = on;
    updateBackground();
}

void NavigationBar::setBackgroundImage(gfx::ImagePtr image) {
    backgroundImage_ = std::move(image);
    updateBackground();
}

// A translucent bar with a background image is cleared so the image alone shows; otherwise the
// tint colour, or the default near-white, lies under it.
void NavigationBar::updateBackground() {
    if (backgroundImage_ && translucent_)
        setBackgroundColor(gfx::Color::clear());
    else
        setBackgroundColor(barTintColor_ ? barTintColor_
                                         : std::optional<gfx::Color>(gfx::Color::white(0.97)));
    setNeedsDisplay();
}

void NavigationBar::drawRect(gfx::Context& context, const Rect&) {
    if (backgroundImage_) context.drawImage(*backgroundImage_, bounds());
}

std::shared_ptr<View> NavigationBar::viewFor(const std::shared_ptr<BarButtonItem>& item) {
    if (item->customView()) return item->customView();
    return std::make_shared<BarButtonItemView>(item);
}

// All item views are torn down and made again each time. A back button appears only with an item
// below, when the top item does not hide it and has no left items unless they supplement it; its
// title comes from the lower item's back item, else its title, else the system's.
void NavigationBar::rebuild() {
    for (auto& v : leftViews_) v->removeFromSuperview();
    for (auto& v : rightViews_) v->removeFromSuperview();
    if (backView_) backView_->removeFromSuperview();
    if (titleView_) titleView_->removeFromSuperview();
    titleLabel_->removeFromSuperview();
    leftViews_.clear();
    rightViews_.clear();
    backView_.reset();
    titleView_.reset();

    NavigationItem* top = topItem();
    if (!top) return;
    if (NavigationItem* below = backItem();
        below && !top->hidesBackButton() &&
        (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton())) {
        std::string title =
            below->backBarButtonItem() ? below->backBarButtonItem()->title() : below->title();
        if (title.empty()) title = systemBackTitle();
        // backAction_ is looked up when the button is tapped, so an action set after rebuild still
        // runs.
        auto back = BarButtonItem::withTitle(title, BarButtonItem::Style::Plain, [this] {
            if (backAction_) backAction_();
        });
        if (below->backBarButtonItem()) back->setImage(below->backBarButtonItem()->image());
        backView_ = std::make_shared<BarButtonItemView>(back, true);
        addSubview(backView_);
    }
    for (auto& item : top->leftBarButtonItems()) {
        leftViews_.push_back(viewFor(item));
        addSubview(leftViews_.back());
    }
    for (auto& item : top->rightBarButtonItems()) {
        rightViews_.push_back(viewFor(item));
        addSubview(rightViews_.back());
    }
    if (top->titleView()) {
        titleView_ = top->titleView();
        // The width is taken before layout may narrow the frame, so later layouts still ask for
        // the full width.
        titleViewWidth_ = titleView_->frame().width();
        addSubview(titleView_);
    } else {
        titleLabel_->setText(top->title());
        titleLabel_->setAttributes(titleAttributes_);
        addSubview(titleLabel_);
    }
    setNeedsLayout();
}

std::vector<std::string> NavigationBar::backTitleChoices() const {
    const std::string& full = backView_->item()->title();
    // Where the title position adjustment puts the title wholly outside the
    // bar, it is never seen: it takes no room.
    const gfx::Point shift = BarButtonItem::backButtonTitlePositionAdjustment();
    const double lineHeight = gfx::TextLayout::measure(full, itemFont()).height;
    const double top = (kHeight - lineHeight) / 2 + shift.y;
    if (full.empty() || top + lineHeight <= 0 || top >= kHeight) return {""};
    std::vector<std::string> choices{full};
    if (full != systemBackTitle()) choices.push_back(systemBackTitle());
    choices.emplace_back();
    return choices;
}

void NavigationBar::layoutSubviews() {
    const Rect b = bounds();
    const double above = frame().y();
    statusBackdrop_->setHidden(!(above > 0));
    if (above > 0) statusBackdrop_->setFrame({0, -above, b.width(), above});
    auto sizeOf = [&](const std::shared_ptr<View>& v) {
        return dynamic_cast<BarButtonItemView*>(v.get()) ? v->sizeThatFits(b.size)
                                                         : v->frame().size;
    };
    // Returns the next edge: the left edge minus the gap when placing from the right, else the
    // right edge plus the gap.
    auto place = [&](const std::shared_ptr<View>& v, double x, bool fromRight) {
        const Size s = sizeOf(v);
        const double left = fromRight ? x - s.width : x;
        v->setFrame({left, (b.height() - s.height) / 2, s.width, s.height});
        return fromRight ? left - kItemGap : left + s.width + kItemGap;
    };
    double right = b.width() - kSideMargin;
    for (auto& v : rightViews_) right = place(v, right, true);
    // Where the title's room begins, given the back button as it is now.
    auto roomLeft = [&] {
        double left = backView_ ? kItemGap + sizeOf(backView_).width + kItemGap : kSideMargin;
        for (auto& v : leftViews_) left += sizeOf(v).width + kItemGap;
        return left;
    };
    const double wanted = titleView_ ? titleViewWidth_ : titleLabel_->sizeThatFits({}).width;
    // Each choice is tried in turn, re-measuring the back button, until the wanted width fits; if
    // none fits, the last choice, the arrow alone, stays.
    if (backView_) {
        const auto choices = backTitleChoices();
        for (const auto& choice : choices) {
            backView_->setShownTitle(choice);
            if (wanted <= right - roomLeft()) break;
        }
    }
    double left = backView_ ? kItemGap : kSideMargin;
    if (backView_) left = place(backView_, left, false);
    for (auto& v : leftViews_) left = place(v, left, false);

    // Centred on the bar where it fits between the items, else moved into the
    // room between them; only what is wider than the room is cut.
    const double room = std::max(0.0, right - left);
    // For example, with a bar 375 wide, right 300, left 80 and wanted 150, room is 220 and x =
    // 112.5, which lies in [80, 150], so the title is centred. With wanted 250, width is 220 and x
    // is clamped to 80.
    const double width = std::min(wanted, room);
    const double x = std::clamp((b.width() - width) / 2, left, std::max(left, right - width));
    if (titleView_) {
        // A title view keeps its own height, centred; the label spans the bar's height and centres
        // its text itself.
        const double height = titleView_->frame().height();
        titleView_->setFrame({x, (b.height() - height) / 2, width, height});
    } else {
        titleLabel_->setFrame({x, 0, width, b.height()});
    }
}

}  // namespace ui
