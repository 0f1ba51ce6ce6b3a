/*
 * Builds a table row: a content view holding lazily made labels and an image placed by cell style,
 * an accessory mark or custom accessory view on the right, an optional editing control on the
 * left, a hairline separator layer, and a strip of row-action buttons just past the right edge. A
 * swipe is one offset, swipeOffset_ (zero or negative), that layoutSubviews adds to the content,
 * accessory, editing control and action strip, so the strip slides in as the row moves left.
 * Setters mostly store state and call setNeedsLayout; layoutSubviews then places everything from
 * bounds, and layoutStyleContent places the labels inside the content rectangle.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/detail/Lists.h"

namespace ui {

using gfx::Color;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

namespace {

// Leading and trailing margin for text and accessory; also the gap after an image.
constexpr double kMargin = 15;
// Space kept between the content's right edge and the accessory.
constexpr double kAccessoryGap = 10;
// Width reserved at the leading edge while an editing control exists.
constexpr double kEditingControlWidth = 38;
constexpr double kSeparatorThickness = 0.5;
// Padding on each side of an action title; widthFor adds it twice.
constexpr double kRowActionPadding = 15;
constexpr double kRowActionFontSize = 15;
// Seconds an animated swipe offset change takes.
constexpr double kSwipeDuration = 0.25;

const Color kDetailGrey = Color::rgba(0.56, 0.56, 0.58);
const Color kValue2Blue = Color::rgba(0.32, 0.4, 0.57);

}  // namespace

// The mark an accessory type shows: a chevron, a tick or an info circle.
class TableViewCell::AccessoryMark : public View {
  public:
    // The default 8x13 fits the disclosure chevron. DetailDisclosureButton is 22 + 15 + 8 = 45
    // wide: the 22-point info circle, a 15-point gap and the 8-point chevron drawn at maxX - 8.
    explicit AccessoryMark(TableViewCellAccessoryType type) : type_(type) {
        // The mark takes no touches of its own.
        setUserInteractionEnabled(false);
        Size s{8, 13};
        if (type == TableViewCellAccessoryType::Checkmark) s = {14, 11};
        if (type == TableViewCellAccessoryType::DetailButton) s = {22, 22};
        if (type == TableViewCellAccessoryType::DetailDisclosureButton) s = {22 + 15 + 8, 22};
        setFrame({0, 0, s.width, s.height});
    }
    TableViewCellAccessoryType type() const { return type_; }

    void drawRect(gfx::Context& c, const Rect&) override {
        const Rect b = bounds();
        c.setLineWidth(2);
        c.setLineCap(gfx::LineCap::Round);
        c.setLineJoin(gfx::LineJoin::Round);
        // A 6-wide, 11-tall arrow starting one point in from x, centred vertically.
        auto chevron = [&](double x) {
            c.setStrokeColor(Color::rgba(0.78, 0.78, 0.8));
            c.beginPath();
            c.moveTo({x + 1, b.midY() - 5.5});
            c.lineTo({x + 7, b.midY()});
            c.lineTo({x + 1, b.midY() + 5.5});
            c.strokePath();
        };
        // The circle is inset half a point so its 1-point stroke stays inside the 22-point frame;
        // the bar and dot under it are centred near x = 11.
        auto info = [&] {
            c.setStrokeColor(tintColor());
            c.setLineWidth(1);
            c.strokeEllipse({0.5, b.midY() - 10.5, 21, 21});
            c.setFillColor(tintColor());
            c.fillRect({10, b.midY() - 2, 2, 7});
            c.fillEllipse({9.75, b.midY() - 6, 2.5, 2.5});
        };
        switch (type_) {
            case TableViewCellAccessoryType::DisclosureIndicator:
                chevron(0);
                break;
            // A tick from the left middle down near the bottom, then up to the top right of the
            // 14x11 frame.
            case TableViewCellAccessoryType::Checkmark:
                c.setStrokeColor(tintColor());
                c.beginPath();
                c.moveTo({1, b.midY()});
                c.lineTo({5, b.maxY() - 1.5});
                c.lineTo({b.maxX() - 1, 1.5});
                c.strokePath();
                break;
            case TableViewCellAccessoryType::DetailButton:
                info();
                break;
            case TableViewCellAccessoryType::DetailDisclosureButton:
                info();
                // At maxX - 8 the chevron ends at the right edge; with width 45 it starts at x =
                // 37.
                chevron(b.maxX() - 8);
                break;
            case TableViewCellAccessoryType::None:
                break;
        }
    }

  private:
    TableViewCellAccessoryType type_;
};

namespace {

// A small button of the cell's own: a tap inside it runs the action, and it
// keeps its touches so that they do not select the row.
class TapTarget : public View {
  public:
    explicit TapTarget(std::function<void()> onTap) : onTap_(std::move(onTap)) {}
    // Empty, so a touch that begins here is consumed rather than passed on.
    void touchesBegan(const TouchSet&, const Event*) override {}
    // Only the first touch is checked, and the action runs only if it lifts inside the bounds; a
    // touch dragged out and released does nothing.
    void touchesEnded(const TouchSet& touches, const Event*) override {
        if (!touches.empty() && bounds().contains(touches.front()->locationInView(this)) && onTap_)
            onTap_();
    }
    void touchesCancelled(const TouchSet&, const Event*) override {}

  private:
    std::function<void()> onTap_;
};

}  // namespace

// The red round button in front of a row that can be deleted in editing mode.
class TableViewCell::EditingControl : public TapTarget {
  public:
    using TapTarget::TapTarget;
    // A 22-point red disc centred in the bounds with a white 12x2 bar across it.
    void drawRect(gfx::Context& c, const Rect&) override {
        const Rect b = bounds();
        c.setFillColor(Color::rgba(1, 0.23, 0.19));
        c.fillEllipse({b.midX() - 11, b.midY() - 11, 22, 22});
        c.setFillColor(Color::whiteColor());
        c.fillRect({b.midX() - 6, b.midY() - 1, 12, 2});
    }
    std::string accessibilityText() const override { return "删除"; }
};

// One uncovered row action: its colour and its title, centred.
class TableViewCell::RowActionButton : public TapTarget {
  public:
    RowActionButton(const TableViewRowAction& action, std::function<void()> onTap)
        : TapTarget(std::move(onTap)), title_(action.title()) {
        setBackgroundColor(action.backgroundColor());
    }
    // The title's width in the 15-point system font, rounded up, plus padding; a title measuring
    // 40.3 gives 41 + 30 = 71.
    static double widthFor(const std::string& title) {
        const Size s = gfx::TextLayout::measure(title, gfx::Font::systemFont(kRowActionFontSize));
        return std::ceil(s.width) + 2 * kRowActionPadding;
    }
    // The title is drawn in white, centred on the button whatever its height.
    void drawRect(gfx::Context& c, const Rect&) override {
        gfx::TextLayout layout(title_, gfx::Font::systemFont(kRowActionFontSize), {});
        const Size s = layout.size();
        const Rect b = bounds();
        c.drawText(layout, {b.midX() - s.width / 2, b.midY() - s.height / 2}, Color::whiteColor());
    }
    std::string accessibilityText() const override { return title_; }

  private:
    std::string title_;
};

std::shared_ptr<TableViewRowAction> TableViewRowAction::rowAction(TableViewRowActionStyle style,
                                                                  std::string title,
                                                                  Handler handler) {
    return std::make_shared<TableViewRowAction>(style, std::move(title), std::move(handler));
}

// An explicit colour wins; otherwise Normal is grey and every other style red.
Color TableViewRowAction::backgroundColor() const {
    if (backgroundColor_) return *backgroundColor_;
    return style_ == TableViewRowActionStyle::Normal ? Color::rgba(0.78, 0.78, 0.8)
                                                     : Color::rgba(1, 0.23, 0.19);
}

// ---- Cell

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 44}),
      style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<View>(Rect{0, 0, 320, 44})),
      separator_(Layer::layer()) {
    // The cell and its content view start at 320x44; the separator stays hidden until setSeparator
    // shows it.
    setBackgroundColor(Color::whiteColor());
    separator_->setBackgroundColor(Color::rgba(0.78, 0.78, 0.8));
    separator_->setZPosition(1);  // over the content, as a hairline
    separator_->setHidden(true);
    // The separator is a layer on the cell itself, outside the content view, and layoutSubviews
    // places it without the swipe offset, so it stays put while the row slides.
    layer()->addSublayer(separator_);
    addSubview(contentView_);
}

TableViewCell::~TableViewCell() = default;

// Created on first call and kept; Value2 gets a 12-point bold, right-aligned blue title for its
// narrow column, other styles 17 points. setNeedsLayout makes the next layout give it a frame.
std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        const bool value2 = style_ == TableViewCellStyle::Value2;
        textLabel_->setFont(value2 ? gfx::Font::boldSystemFont(12) : gfx::Font::systemFont(17));
        if (value2) {
            textLabel_->setTextColor(kValue2Blue);
            textLabel_->setTextAlignment(gfx::TextAlignment::Right);
        }
        textLabel_->setHighlightedTextColor(Color::whiteColor());
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    // Default style has no detail label, so this returns null on every call.
    if (style_ == TableViewCellStyle::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>();
        switch (style_) {
            case TableViewCellStyle::Value1:
                detailTextLabel_->setFont(gfx::Font::systemFont(17));
                detailTextLabel_->setTextColor(kDetailGrey);
                detailTextLabel_->setTextAlignment(gfx::TextAlignment::Right);
                break;
            case TableViewCellStyle::Value2:
                detailTextLabel_->setFont(gfx::Font::systemFont(14));
                break;
            default:
                // Subtitle, the only other style with a detail label, uses 12 points.
                detailTextLabel_->setFont(gfx::Font::systemFont(12));
                break;
        }
        detailTextLabel_->setHighlightedTextColor(Color::whiteColor());
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    // Value2 has no image view; its title column starts at the margin.
    if (style_ == TableViewCellStyle::Value2) return nullptr;
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        contentView_->addSubview(imageView_);
        setNeedsLayout();
    }
    return imageView_;
}

// An unchanged type returns early. The mark is rebuilt (null for None) but only added as a subview
// while no custom accessory view is set; it is still kept, so it comes back if the custom view is
// cleared.
void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    if (type == accessoryType_) return;
    accessoryType_ = type;
    if (accessoryMark_) accessoryMark_->removeFromSuperview();
    accessoryMark_ =
        type == TableViewCellAccessoryType::None ? nullptr : std::make_shared<AccessoryMark>(type);
    if (accessoryMark_ && !accessoryView_) addSubview(accessoryMark_);
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    if (view == accessoryView_) return;
    if (accessoryView_) accessoryView_->removeFromSuperview();
    if (accessoryMark_) accessoryMark_->removeFromSuperview();
    accessoryView_ = std::move(view);
    // Whichever now applies, custom view first, is added; passing null shows the mark again.
    if (auto v = accessoryView_ ? accessoryView_ : accessoryMark_) addSubview(v);
    setNeedsLayout();
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style) {
    selectionStyle_ = style;
    updateSelectionLook();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (view == backgroundView_) return;
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // Index 0 puts the background behind every other subview, including the selected background.
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

// Made on demand as a light grey view sized to the bounds at that moment; updateSelectionLook
// re-frames it.
std::shared_ptr<View> TableViewCell::selectedBackgroundView() {
    if (!selectedBackgroundView_) {
        selectedBackgroundView_ = std::make_shared<View>(bounds());
        selectedBackgroundView_->setBackgroundColor(Color::white(0.85));
    }
    return selectedBackgroundView_;
}

// The old view leaves the cell before replacement; updateSelectionLook then inserts the new one if
// the cell is selected or highlighted.
void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    updateSelectionLook();
}

// The animated flag is ignored; an unchanged state returns early.
void TableViewCell::setSelected(bool selected, bool) {
    if (selected == selected_) return;
    selected_ = selected;
    updateSelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    updateSelectionLook();
}

void TableViewCell::updateSelectionLook() {
    // The look is on for selected or highlighted, unless the style is None. The flag is pushed
    // through the content view's tree; the labels were given white highlighted text. When off, the
    // selected background is removed but kept for next time.
    const bool on =
        (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    detail::setHighlightedInTree(*contentView_, on);
    if (!on) {
        if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
        return;
    }
    auto v = selectedBackgroundView();
    // Re-framed each time, since the bounds may have changed since it was made.
    v->setFrame(bounds());
    // Over the normal background, under the content.
    insertSubviewBelow(v, contentView_.get());
}

// Only the flag changes; layoutSubviews hides the accessory while editing and gives its space to
// the content.
void TableViewCell::setEditing(bool editing, bool) {
    if (editing == editing_) return;
    editing_ = editing;
    setNeedsLayout();
}

// A null inset falls back to the table's inset in layoutSubviews.
void TableViewCell::setSeparatorInset(std::optional<gfx::EdgeInsets> inset) {
    separatorInset_ = inset;
    setNeedsLayout();
}

// Values the table supplies; the inset is used only when the cell has no inset of its own.
void TableViewCell::setSeparator(bool shown, const gfx::EdgeInsets& inset, Color color) {
    // Asked on every scroll step: only a change lays the cell out again.
    if (shown == !separator_->isHidden() && inset == tableSeparatorInset_ &&
        separator_->backgroundColor() == color)
        return;
    separator_->setHidden(!shown);
    separator_->setBackgroundColor(color);
    tableSeparatorInset_ = inset;
    setNeedsLayout();
}

// A reused cell starts closed: the swipe is reset without animation and the action buttons are
// dropped.
void TableViewCell::prepareForReuse() {
    setSwipeOffset(0, false);
    hideRowActions();
}

// ---- Editing and row actions

void TableViewCell::setEditingControl(bool shown, std::function<void()> onTap) {
    // The control is always rebuilt, so a new tap action replaces the old.
    if (editingControl_) editingControl_->removeFromSuperview();
    editingControl_.reset();
    if (shown) {
        editingControl_ = std::make_shared<EditingControl>(std::move(onTap));
        addSubview(editingControl_);
    }
    setNeedsLayout();
}

void TableViewCell::showRowActions(
    const std::vector<std::shared_ptr<TableViewRowAction>>& actions,
    const std::function<std::function<void()>(std::size_t)>& tapHandler) {
    // Earlier actions are cleared first; all widths are measured before any button is made.
    hideRowActions();
    actionsView_ = std::make_shared<View>();
    actionsWidth_ = 0;
    std::vector<double> widths;
    for (auto& a : actions) widths.push_back(RowActionButton::widthFor(a->title()));
    // The first action sits next to the content, the others further right.
    double x = 0;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        auto button = std::make_shared<RowActionButton>(*actions[i], tapHandler(i));
        // Two actions measuring 71 and 80 get frames at x = 0 and x = 71, for a strip 151 wide.
        button->setFrame({x, 0, widths[i], bounds().height()});
        x += widths[i];
        actionsView_->addSubview(button);
    }
    actionsWidth_ = x;
    // The strip starts at the right edge, outside the bounds; clipping hides it until a negative
    // swipe offset brings it in.
    actionsView_->setFrame({bounds().width(), 0, actionsWidth_, bounds().height()});
    addSubview(actionsView_);
    setClipsToBounds(true);
}

// Also resets the swipe offset and turns clipping off, but only marks the cell for layout.
void TableViewCell::hideRowActions() {
    if (actionsView_) actionsView_->removeFromSuperview();
    actionsView_.reset();
    actionsWidth_ = 0;
    swipeOffset_ = 0;
    setClipsToBounds(false);
    setNeedsLayout();
}

void TableViewCell::setSwipeOffset(double offset, bool animated) {
    // Offsets above zero become zero: 30 gives 0, -200 stays -200. No lower bound is applied here.
    swipeOffset_ = std::min(0.0, offset);
    // When animated, the layout runs inside the animation block so the frame changes move over
    // 0.25 s; otherwise the cell is laid out at once.
    if (animated && View::areAnimationsEnabled()) {
        View::animate(kSwipeDuration, [this] { layoutSubviews(); });
    } else {
        setNeedsLayout();
        layoutSubviews();
    }
}

// ---- Layout

void TableViewCell::layoutSubviews() {
    const Rect b = bounds();
    // The backgrounds fill the bounds and do not move with the swipe.
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);

    // Space is reserved only while an editing control exists; the control itself moves with the
    // swipe.
    const double lead = editingControl_ ? kEditingControlWidth : 0;
    if (editingControl_)
        editingControl_->setFrame({swipeOffset_, 0, kEditingControlWidth, b.height()});

    double right = b.width();
    auto accessory = accessoryView_ ? accessoryView_ : accessoryMark_;
    // The accessory shows only outside editing, centred vertically, kMargin from the right,
    // shifted by the swipe. At width 320 a chevron 8 wide sits at x = 297, and the content ends at
    // 297 - 10 = 287.
    if (accessory && !editing_) {
        const Size s = accessory->frame().size;
        accessory->setHidden(false);
        accessory->setFrame({b.width() - kMargin - s.width + swipeOffset_,
                             std::round((b.height() - s.height) / 2), s.width, s.height});
        right = b.width() - kMargin - s.width - kAccessoryGap;
    } else if (accessory) {
        accessory->setHidden(true);
    }
    // The content starts after the editing control, shifted by the swipe, and never has negative
    // width: with lead 38 and right 287 it is 249 wide.
    const Rect content{lead + swipeOffset_, 0, std::max(0.0, right - lead), b.height()};
    contentView_->setFrame(content);
    layoutStyleContent(content);

    if (actionsView_) {
        // The strip follows the right edge by the swipe offset: -151 puts it at 169, exactly
        // filling the gap; button heights follow the cell's height.
        actionsView_->setFrame({b.width() + swipeOffset_, 0, actionsWidth_, b.height()});
        for (auto& button : actionsView_->subviews()) {
            Rect f = button->frame();
            f.size.height = b.height();
            button->setFrame(f);
        }
    }

    // The cell's own inset wins. The separator runs along the bottom, its width never negative.
    const gfx::EdgeInsets inset = separatorInset_.value_or(tableSeparatorInset_);
    separator_->setFrame({inset.left, b.height() - kSeparatorThickness,
                          std::max(0.0, b.width() - inset.left - inset.right),
                          kSeparatorThickness});
}

void TableViewCell::layoutStyleContent(const Rect& content) {
    // Coordinates are inside the content view. Text starts at the margin, or after an image plus
    // another margin; an image view without an image gets an empty frame.
    const double w = content.width(), h = content.height();
    double x = kMargin;
    if (imageView_ && imageView_->image()) {
        const Size s = imageView_->sizeThatFits({});
        imageView_->setFrame({kMargin, std::round((h - s.height) / 2), s.width, s.height});
        x = kMargin + s.width + kMargin;
    } else if (imageView_) {
        imageView_->setFrame({});
    }
    // Width left for text after the leading x and the trailing margin.
    const double available = std::max(0.0, w - x - kMargin);
    // A missing or empty label counts as zero size, so it takes no room.
    auto fit = [](const std::shared_ptr<Label>& l) {
        return l && !l->text().empty() ? l->sizeThatFits({}) : Size{};
    };
    switch (style_) {
        case TableViewCellStyle::Default:
            // The title fills the full height and the available width.
            if (textLabel_) textLabel_->setFrame({x, 0, available, h});
            break;
        case TableViewCellStyle::Subtitle: {
            const Size t = fit(textLabel_), d = fit(detailTextLabel_);
            // Both labels are centred as one block: height 44 with 20 and 15 gives round(4.5) = 5,
            // so the title sits at 5 and the detail at 25.
            const double top = std::round((h - t.height - d.height) / 2);
            if (textLabel_) textLabel_->setFrame({x, top, std::min(t.width, available), t.height});
            if (detailTextLabel_)
                detailTextLabel_->setFrame(
                    {x, top + t.height, std::min(d.width, available), d.height});
            break;
        }
        case TableViewCellStyle::Value1: {
            // The title shows whole, as on the phone; a long value is cut in what is left.
            const Size t = fit(textLabel_), d = fit(detailTextLabel_);
            // The title takes up to the available width; the detail gets what remains after the
            // title and an 8-point gap, right-aligned at w - kMargin. With 260 available and a
            // 100-wide title, the detail can be up to 152.
            const double textWidth = std::min(t.width, available);
            const double detailWidth =
                std::min(d.width, std::max(0.0, available - (textLabel_ ? textWidth + 8 : 0)));
            if (detailTextLabel_)
                detailTextLabel_->setFrame({w - kMargin - detailWidth,
                                            std::round((h - d.height) / 2), detailWidth, d.height});
            if (textLabel_)
                textLabel_->setFrame({x, std::round((h - t.height) / 2), textWidth, t.height});
            break;
        }
        case TableViewCellStyle::Value2: {
            // A fixed 67-point right-aligned title column; the detail starts 6 points after it, at
            // x = 88, and takes the rest of the width.
            constexpr double kTextColumn = 67;
            const Size t = fit(textLabel_), d = fit(detailTextLabel_);
            if (textLabel_)
                textLabel_->setFrame(
                    {kMargin, std::round((h - t.height) / 2), kTextColumn, t.height});
            const double dx = kMargin + kTextColumn + 6;
            if (detailTextLabel_)
                detailTextLabel_->setFrame({dx, std::round((h - d.height) / 2),
                                            std::max(0.0, w - dx - kMargin), d.height});
            break;
        }
    }
}

}  // namespace ui
