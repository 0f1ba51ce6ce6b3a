/*
 * Draws one grid cell of the asset picker and turns touches on it into check or preview requests.
 * applyData copies the asset's thumbnail, type and formatted duration into fields, and drawRect
 * paints them in a single pass, so a new asset only costs a redraw. touchesBegan records which
 * action a touch would take, from whether it landed in the top-right check square. touchesEnded
 * runs that action only if the finger lifts inside the cell, and a cancel clears it. Check toggles
 * go through the delegate, which may veto a new check and is told after each toggle, and each
 * change of selection plays a short scale bounce.
 */
#include "publish/picker/QamuAssetsViewCell.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "publish/picker/QamuAppearanceConfig.h"
#include "publish/picker/UIImage+QamuExtension.h"

namespace {

// Height of the dark band along the cell's bottom edge; the duration text and the video icon are
// each centred vertically in it.
constexpr double kBandHeight = 20;
constexpr double kDurationFontSize = 12;
// Gap between the check mark and the cell's top and right edges.
constexpr double kMarkInset = 2;

// What every cell draws with, made once.
struct Resources {
    gfx::Font durationFont = gfx::Font::systemFont(kDurationFontSize);
    gfx::Color durationColor = gfx::Color::whiteColor();
    gfx::ImagePtr videoIcon =
        gfx::Image::named(std::string(kQamuAssetPickerBundle) + "/qamuAP_ico_assets_video");
    gfx::ImagePtr checkedImage =
        Qamu_imageNamed(QamuAppearanceConfig::sharedConfig().assetSelectedImageName());
    gfx::ImagePtr uncheckedImage =
        Qamu_imageNamed(QamuAppearanceConfig::sharedConfig().assetDeselectedImageName());
    gfx::Color selectedTint = gfx::Color::white(1, 0.3);
};

// A function-local static, so it is built on the first call rather than at program start, and C++
// runs that first initialisation only once even with concurrent callers.
const Resources& resources() {
    static const Resources r;
    return r;
}

}  // namespace

QamuAssetsViewCell::QamuAssetsViewCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    setBackgroundColor(gfx::Color::whiteColor());
    contentView()->setUserInteractionEnabled(false);
}

// Compares the main screen's height with two exact values. Any other height falls back to 79, so a
// height of 812 also gives 79.
double QamuAssetsViewCell::itemSide() {
    const double height = ui::Screen::main().bounds().height();
    if (height == 667) return 93;
    if (height == 736) return 102.5;
    return 79;
}

// Follows the checked image's size, so a larger configured mark also gives a larger tap target.
double QamuAssetsViewCell::checkAreaSide() {
    return resources().checkedImage->size().width + 15;
}

std::string QamuAssetsViewCell::getTimeStringOfTimeInterval(double seconds) {
    // Whole seconds elapsed: 59.6 s has not yet reached a minute.
    const long total = static_cast<long>(std::floor(std::max(0.0, seconds)));
    // Example: 3725.9 s floors to 3725, giving h 1, m 2, s 5 and "1:02:05". 75 s gives "1:15". A
    // negative input is clamped to 0 and gives "0:00".
    const long h = total / 3600, m = total / 60 % 60, s = total % 60;
    char out[32];
    if (h == 0)
        std::snprintf(out, sizeof out, "%ld:%02ld", m, s);
    else
        std::snprintf(out, sizeof out, "%ld:%02ld:%02ld", h, m, s);
    return out;
}

void QamuAssetsViewCell::applyData(const av::LibraryAssetPtr& asset) {
    // A touch that began on another asset does not act on this one.
    if (asset != asset_) pending_ = Pending::None;
    // A null asset clears image, type and title, so drawRect paints only the mark over the white
    // background.
    asset_ = asset;
    image_ = asset ? asset->thumbnail() : nullptr;
    type_ = asset ? asset->type() : std::string();
    title_ = asset ? getTimeStringOfTimeInterval(asset->duration()) : std::string();
    setNeedsDisplay();
}

void QamuAssetsViewCell::setSelected(bool selected) {
    // The old state is read before the base call overwrites it. The redraw always happens, but the
    // bounce runs only on a real change.
    const bool was = isSelected();
    ui::CollectionViewCell::setSelected(selected);
    setNeedsDisplay();
    if (was == selected) return;
    // A short press: smaller when picked, larger when let go, then back.
    const double scale = selected ? 0.97 : 1.03;
    // The completion holds only a weak pointer, so a cell freed during the first 0.1 s step is
    // neither kept alive nor touched.
    std::weak_ptr<ui::View> weak = weak_from_this();
    ui::View::animate(
        0.1, [this, scale] { setTransform(gfx::AffineTransform::makeScale(scale, scale)); },
        [weak](bool) {
            ui::View::animate(0.1, [weak] {
                if (auto self = weak.lock()) self->setTransform(gfx::AffineTransform::identity());
            });
        });
}

void QamuAssetsViewCell::drawRect(gfx::Context& c, const gfx::Rect&) {
    const Resources& r = resources();
    const gfx::Rect b = bounds();
    const double side = itemSide();
    // The thumbnail is drawn at itemSide() rather than at the bounds, so it keeps the grid's
    // square item size.
    if (image_) c.drawImage(*image_, gfx::Rect{0, 0, side, side});
    if (type_ == av::kAssetTypeVideo) {
        // Save, clip and restore confine the gradient to the cell and keep the clip away from
        // later drawing.
        c.save();
        c.clipToRect({0, 0, b.width(), b.height()});
        // The gradient runs from clear at the band's top edge to 80% black at three quarters of
        // the way down the band.
        c.drawLinearGradient(
            {{0, gfx::Color::rgba(0, 0, 0, 0)}, {0.75, gfx::Color::rgba(0, 0, 0, 0.8)}},
            {b.width() / 2, b.height() - kBandHeight}, {b.width() / 2, b.height()}, true, false);
        c.restore();
        gfx::TextLayout text(title_, r.durationFont, {});
        // The width is rounded up so the right-aligned text ends 2 points from the edge. It is
        // placed (20 − 12) / 2 = 4 points below the band's top.
        const double textWidth = std::ceil(text.size().width);
        c.drawText(text,
                   {b.width() - textWidth - 2,
                    b.height() - kBandHeight + (kBandHeight - kDurationFontSize) / 2},
                   r.durationColor);
        const gfx::Size icon = r.videoIcon->size();
        // The icon sits 2 points from the left edge and is centred in the band by its own height.
        c.drawImage(*r.videoIcon,
                    gfx::Rect{2, b.height() - kBandHeight + (kBandHeight - icon.height) / 2,
                              icon.width, icon.height});
    }
    const auto& mark = isSelected() ? r.checkedImage : r.uncheckedImage;
    // The tint covers the thumbnail and the band but is drawn before the mark, so the mark stays
    // at full brightness.
    if (isSelected()) {
        c.setFillColor(r.selectedTint);
        c.fillRect({0, 0, b.width(), b.height()});
    }
    const gfx::Size m = mark->size();
    c.drawImage(*mark, gfx::Rect{b.width() - m.width - kMarkInset, kMarkInset, m.width, m.height});
}

void QamuAssetsViewCell::touchesBegan(const ui::TouchSet& touches, const ui::Event*) {
    if (touches.empty()) return;
    // Only the first touch of the set decides. The square's bounds are half-open: a point on its
    // left edge counts, and one on its right edge does not.
    const gfx::Point p = touches.front()->locationInView(this);
    const double s = checkAreaSide();
    const gfx::Rect check{bounds().width() - s, 0, s, s};
    const bool inCheck =
        p.x >= check.minX() && p.x < check.maxX() && p.y >= check.minY() && p.y < check.maxY();
    pending_ = inCheck ? Pending::Check : Pending::Preview;
}

void QamuAssetsViewCell::touchesEnded(const ui::TouchSet& touches, const ui::Event* event) {
    // std::exchange reads and clears the pending action in one step, so it is also cleared when
    // the lift is outside the cell and nothing runs.
    const Pending action = std::exchange(pending_, Pending::None);
    // A finger that slid off the cell before lifting is no tap on it.
    if (touches.empty() || !pointInside(touches.front()->locationInView(this), event)) return;
    // Pending::None does nothing here, for example after applyData swapped the asset during the
    // touch.
    if (action == Pending::Check)
        clickCheck();
    else if (action == Pending::Preview)
        clickCell();
}

void QamuAssetsViewCell::touchesCancelled(const ui::TouchSet&, const ui::Event*) {
    pending_ = Pending::None;
}

void QamuAssetsViewCell::clickCheck() {
    if (!asset_) return;  // an empty cell waiting for the grid's reload
    auto delegate = delegate_.lock();
    // The delegate is asked only before checking, never before unchecking. With no live delegate
    // the toggle goes ahead unasked.
    if (!isSelected() && delegate && !delegate->shouldCheckCell(*this, asset_)) return;
    setSelected(!isSelected());
    // Reported after the toggle, so isSelected() already holds the new state.
    if (delegate) delegate->onCheckCell(*this, asset_, isSelected());
}

void QamuAssetsViewCell::clickCell() {
    // If the delegate is gone the preview is dropped. An empty cell still reports its null asset.
    if (auto delegate = delegate_.lock()) delegate->onPreviewCell(*this, asset_);
}
