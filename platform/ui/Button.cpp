/*
 * Stores titles, colours and images per ControlState key, resolves each one through pick (falling
 * back to the Normal entry), and pushes the results into the title label and image view in
 * update(), which every setter and state change calls. Images shown for a highlighted or disabled
 * state without their own value are redrawn darker or fainter by adjustImage and cached per field.
 * place() computes the image and title frames inside the content rect from the alignments and
 * insets; layoutSubviews applies them, and drawRect paints the background image. The label and
 * image view become subviews only once the button is owned by a shared_ptr.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/graphics/Context.h"

namespace ui {

using gfx::EdgeInsets;
using gfx::Rect;
using gfx::Size;

namespace {

// Darker draws the image and then a 30% black fill with SourceAtop, which tints only where the
// image already has pixels. Lighter draws the image at 40% alpha.
gfx::ImagePtr adjustImage(const gfx::ImagePtr& source, bool darker) {
    const Size size = source->size();
    const Rect r{0, 0, size.width, size.height};
    auto plain = source->hasCapInsets() ? source->resizable({}) : source;
    auto out = gfx::Image::render(size, source->scale(), false, [&](gfx::Context& c) {
        if (darker) {
            c.drawImage(*plain, r);
            c.setBlendMode(gfx::BlendMode::SourceAtop);
            c.setFillColor(gfx::Color::black().withAlpha(0.3));
            c.fillRect(r);
        } else {
            c.setAlpha(0.4);
            c.drawImage(*plain, r);
        }
    });
    // Puts the source's cap insets and resizing mode back on the redrawn image. If rendering
    // returned null, the unadjusted source is used.
    if (out && source->hasCapInsets())
        out = out->resizable(source->capInsets(), source->resizingMode());
    return out ? out : source;
}

}  // namespace

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
    return std::make_shared<Button>(Rect{}, type);
}

Button::Button() : Button(Rect{}) {}

// The parts cannot be attached here, because attachParts needs the object to be shared. update()
// still fills in the label and image view.
Button::Button(const Rect& frame, ButtonType type) : Control(frame), type_(type) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(gfx::Font::systemFont(15));
    titleLabel_->setLineBreakMode(gfx::LineBreakMode::TruncateMiddle);
    imageView_ = std::make_shared<ImageView>();
    imageView_->setContentMode(ContentMode::ScaleToFill);
    update();
}

void Button::attachParts() {
    // Not before the button is shared (constructors of subclasses set titles).
    if (weak_from_this().expired()) return;
    // Index 0 for the image view and 1 for the label keeps the title drawn above the image. The
    // superview checks make repeated calls do nothing.
    if (imageView_->superview().get() != this) insertSubview(imageView_, 0);
    if (titleLabel_->superview().get() != this) insertSubview(titleLabel_, 1);
}

const std::shared_ptr<Label>& Button::titleLabel() {
    attachParts();
    return titleLabel_;
}

const std::shared_ptr<ImageView>& Button::imageView() {
    attachParts();
    return imageView_;
}

// ---- Per-state values

template <class T>
T Button::pick(unsigned state, T StateValues::*field) const {
    // A key matches only exactly, and counts only when that field is set. For example,
    // Selected|Highlighted with only Selected set falls back to Normal, not Selected. With neither
    // set, the result is the empty T.
    if (auto it = values_.find(state); it != values_.end() && it->second.*field)
        return it->second.*field;
    if (auto it = values_.find(ControlState::Normal); it != values_.end() && it->second.*field)
        return it->second.*field;
    return T{};
}

void Button::setTitle(std::optional<std::string> title, unsigned state) {
    // operator[] creates the entry. Passing nullopt or null clears only this field, so the Normal
    // fallback applies again.
    values_[state].title = std::move(title);
    update();
}

void Button::setAttributedTitle(std::optional<gfx::AttributedString> title, unsigned state) {
    values_[state].attributedTitle = std::move(title);
    update();
}

void Button::setTitleColor(std::optional<gfx::Color> color, unsigned state) {
    values_[state].titleColor = color;
    update();
}

void Button::setTitleShadowColor(std::optional<gfx::Color> color, unsigned state) {
    values_[state].titleShadowColor = color;
    update();
}

void Button::setImage(gfx::ImagePtr image, unsigned state) {
    values_[state].image = std::move(image);
    update();
}

void Button::setBackgroundImage(gfx::ImagePtr image, unsigned state) {
    values_[state].backgroundImage = std::move(image);
    update();
}

std::optional<std::string> Button::titleForState(unsigned state) const {
    return pick(state, &StateValues::title);
}

std::optional<gfx::AttributedString> Button::attributedTitleForState(unsigned state) const {
    return pick(state, &StateValues::attributedTitle);
}

gfx::Color Button::titleColorForState(unsigned state) const {
    // Order: the state's or Normal's colour, then white for Custom buttons, then 0.56 white when
    // the Disabled bit is set, then the tint.
    if (auto c = pick(state, &StateValues::titleColor)) return *c;
    if (type_ == ButtonType::Custom) return gfx::Color::whiteColor();
    if (state & ControlState::Disabled) return gfx::Color::white(0.56);
    return tintColor();
}

std::optional<gfx::Color> Button::titleShadowColorForState(unsigned state) const {
    return pick(state, &StateValues::titleShadowColor);
}

gfx::ImagePtr Button::imageForState(unsigned state) const {
    return pick(state, &StateValues::image);
}

gfx::ImagePtr Button::backgroundImageForState(unsigned state) const {
    return pick(state, &StateValues::backgroundImage);
}

gfx::ImagePtr Button::shownImage(gfx::ImagePtr StateValues::*field, Adjusted& cache) const {
    const unsigned s = state();
    gfx::ImagePtr image = pick(s, field);
    if (!image) return nullptr;
    auto own = values_.find(s);
    // A state counts as having its own image only if it is not Normal and sets that image.
    // Highlight is checked before disabled, so a highlighted disabled button is darkened.
    const bool ownValue = own != values_.end() && own->second.*field && s != ControlState::Normal;
    bool darker;
    if (isHighlighted() && adjustsWhenHighlighted_ && !ownValue)
        darker = true;
    else if (!isEnabled() && adjustsWhenDisabled_ && !ownValue)
        darker = false;
    else
        return image;
    // The cache is rebuilt only when the source image or the direction changes. For example,
    // toggling the highlight off and on with the same image reuses the darkened copy.
    if (cache.source != image || cache.darker != darker)
        cache = {image, adjustImage(image, darker), darker};
    return cache.image;
}

// ---- State

void Button::update() {
    const unsigned s = state();
    // An attributed title takes precedence and keeps its own colours. A plain title gets the
    // state's colour.
    if (auto attributed = attributedTitleForState(s)) {
        titleLabel_->setAttributedText(std::move(attributed));
    } else {
        titleLabel_->setText(titleForState(s).value_or(std::string()));
        gfx::Color color = titleColorForState(s);
        const bool ownHighlight = values_.count(s) && values_.at(s).titleColor;
        // System buttons fade the title to 20% of its alpha while highlighted, for example 1.0
        // becomes 0.2, unless the exact current state sets its own title colour.
        if (type_ == ButtonType::System && isHighlighted() && !ownHighlight)
            color = color.withAlpha(color.a * 0.2);
        titleLabel_->setTextColor(color);
    }
    titleLabel_->setShadowColor(titleShadowColorForState(s));
    // Only the foreground image goes to the image view. The background image is drawn in drawRect,
    // hence setNeedsDisplay.
    imageView_->setImage(shownImage(&StateValues::image, imageCache_));
    attachParts();
    setNeedsLayout();
    setNeedsDisplay();
}

void Button::didMoveToSuperview() {
    update();
}

void Button::tintColorDidChange() {
    update();
}

void Button::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    update();
}

void Button::setSelected(bool selected) {
    Control::setSelected(selected);
    update();
}

void Button::setHighlighted(bool highlighted) {
    // Returns early on an unchanged value, so repeated calls skip a full update.
    if (highlighted == isHighlighted()) return;
    Control::setHighlighted(highlighted);
    update();
}

void Button::setAdjustsImageWhenHighlighted(bool on) {
    adjustsWhenHighlighted_ = on;
    update();
}

void Button::setAdjustsImageWhenDisabled(bool on) {
    adjustsWhenDisabled_ = on;
    update();
}

// ---- Geometry

void Button::setContentEdgeInsets(EdgeInsets insets) {
    contentInsets_ = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(EdgeInsets insets) {
    titleInsets_ = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(EdgeInsets insets) {
    imageInsets_ = insets;
    setNeedsLayout();
}

bool Button::hasTitle() const {
    // Reads the label's text as set by update(), not the stored per-state values.
    return !titleLabel_->text().empty();
}

Size Button::titleSize(double maxWidth) const {
    if (!hasTitle()) return {};
    Size s = titleLabel_->sizeThatFits({0, 0});
    // The title width is capped at maxWidth, and never below 0 when the room is negative.
    s.width = std::min(s.width, std::max(0.0, maxWidth));
    return s;
}

Rect Button::contentRectForBounds(const Rect& bounds) const {
    return bounds.inset(contentInsets_);
}

Button::Placement Button::place(const Rect& c) const {
    Size img;
    if (auto image = currentImage()) img = image->size();
    // Scales the image down uniformly only when it overflows the content rect, never up. For
    // example, 100×50 in 50×50 gives s = 0.5, which is 50×25.
    if ((img.width > c.width() || img.height > c.height()) && img.width > 0 && img.height > 0) {
        const double s = std::max(0.0, std::min(c.width() / img.width, c.height() / img.height));
        img = {img.width * s, img.height * s};
    }
    // For example, a content width of 200, an image of 40 and title insets of 10 + 10 leave 140.
    // Negative insets only add nothing.
    const double titleRoom =
        c.width() - img.width - std::max(0.0, titleInsets_.left + titleInsets_.right);
    Size title = titleSize(titleRoom);

    const auto h = contentHorizontalAlignment();
    const auto v = contentVerticalAlignment();
    double x = c.x();
    // Fill gives the title all the width beside the image, or the image the whole width when there
    // is no title. Like Left, it keeps x at the content's left edge.
    if (h == ContentHorizontalAlignment::Fill) {
        if (hasTitle())
            title.width = std::max(0.0, c.width() - img.width);
        else
            img.width = c.width();
    } else if (h == ContentHorizontalAlignment::Center) {
        // For example, x 0, width 200, image 40 and title 100 give x = 30.
        x += (c.width() - img.width - title.width) / 2;
    } else if (h == ContentHorizontalAlignment::Right) {
        x = c.maxX() - img.width - title.width;
    }

    // Takes the size by reference because Fill also stretches that part's height to the content
    // rect.
    auto vertical = [&](Size& s) {
        switch (v) {
            case ContentVerticalAlignment::Top:
                return c.y();
            case ContentVerticalAlignment::Bottom:
                return c.maxY() - s.height;
            case ContentVerticalAlignment::Fill:
                s.height = c.height();
                return c.y();
            case ContentVerticalAlignment::Center:
                break;
        }
        return c.y() + (c.height() - s.height) / 2;
    };
    // Insets move a part: by the leading inset when aligned to that side,
    // by half the difference when centred.
    auto shift = [&](Rect r, const EdgeInsets& e) {
        switch (h) {
            case ContentHorizontalAlignment::Left:
            case ContentHorizontalAlignment::Fill:
                r.origin.x += e.left;
                if (h == ContentHorizontalAlignment::Fill)
                    r.size.width = std::max(0.0, r.size.width - e.left - e.right);
                break;
            case ContentHorizontalAlignment::Right:
                r.origin.x -= e.right;
                break;
            case ContentHorizontalAlignment::Center:
                r.origin.x += (e.left - e.right) / 2;
                break;
        }
        switch (v) {
            case ContentVerticalAlignment::Top:
            case ContentVerticalAlignment::Fill:
                r.origin.y += e.top;
                if (v == ContentVerticalAlignment::Fill)
                    r.size.height = std::max(0.0, r.size.height - e.top - e.bottom);
                break;
            case ContentVerticalAlignment::Bottom:
                r.origin.y -= e.bottom;
                break;
            case ContentVerticalAlignment::Center:
                r.origin.y += (e.top - e.bottom) / 2;
                break;
        }
        return r;
    };
    const double imageY = vertical(img);
    const double titleY = vertical(title);
    // The title sits directly right of the image, and each part is then shifted by its own insets.
    return {shift(Rect{x, imageY, img.width, img.height}, imageInsets_),
            shift(Rect{x + img.width, titleY, title.width, title.height}, titleInsets_)};
}

Rect Button::imageRectForContentRect(const Rect& contentRect) const {
    return place(contentRect).image;
}

Rect Button::titleRectForContentRect(const Rect& contentRect) const {
    return place(contentRect).title;
}

bool Button::pointInside(gfx::Point point, const Event* event) const {
    if (!outsets_) return Control::pointInside(point, event);
    const EdgeInsets& o = *outsets_;
    // The insets are negated so they widen the bounds. For example, 20×20 bounds with 10 on every
    // side accept points from −10 to 30.
    return bounds().inset({-o.top, -o.left, -o.bottom, -o.right}).contains(point);
}

Size Button::sizeThatFits(Size) const {
    Size img;
    if (auto image = currentImage()) img = image->size();
    // 1e6 stands for an unbounded width, so the title keeps its natural size.
    const Size title = titleSize(1e6);
    Size s{img.width + title.width + contentInsets_.left + contentInsets_.right,
           std::max(img.height, title.height) + contentInsets_.top + contentInsets_.bottom};
    // A background image only raises the size to at least its own; it never shrinks it.
    if (auto bg = currentBackgroundImage()) {
        s.width = std::max(s.width, bg->size().width);
        s.height = std::max(s.height, bg->size().height);
    }
    return s;
}

void Button::layoutSubviews() {
    // Attaches the parts first so the frames below apply to subviews of this button.
    attachParts();
    const Rect content = contentRectForBounds(bounds());
    imageView_->setFrame(imageRectForContentRect(content));
    titleLabel_->setFrame(titleRectForContentRect(content));
}

void Button::drawRect(gfx::Context& context, const Rect&) {
    // A separate cache from the foreground image's, so each field keeps its own adjusted copy.
    if (auto bg = shownImage(&StateValues::backgroundImage, backgroundCache_))
        context.drawImage(*bg, backgroundRectForBounds(bounds()));
}

std::string Button::accessibilityText() const {
    // Falls back to the accessibility label when no title text is shown.
    if (hasTitle()) return titleLabel_->text();
    return accessibilityLabel();
}

}  // namespace ui
