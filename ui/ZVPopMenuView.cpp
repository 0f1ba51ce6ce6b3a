/*
 * On first show, builds a tiled bubble image that holds a non-scrolling table with one section per
 * menu item. It lays the whole screen-sized view over the host, so touches outside the bubble
 * reach touchesEnded. Showing it again on the same host closes it, and closing fades it out and
 * removes it. The view acts as its own table data source and delegate, so it must be owned by a
 * shared_ptr before showMenuOnView.
 */
#include "ui/ZVPopMenuView.h"

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr double kRowHeight = 36;
constexpr double kFooterHeight = 9;

}  // namespace

// ---- ZVPopMenuCell

ZVPopMenuCell::ZVPopMenuCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(colorWithHexString("#575757", 1));
    textLabel()->setTextColor(gfx::Color::whiteColor());
    textLabel()->setTextAlignment(gfx::TextAlignment::Center);
    textLabel()->setFont(gfx::Font::systemFont(13));
    layer()->setBorderWidth(1.5);
    // A hex string that does not parse falls back to a clear border.
    layer()->setBorderColor(colorWithHexString("#4fc396", 1).value_or(gfx::Color::clear()));
    // Clipping keeps the icon and text inside the rounded corners.
    layer()->setCornerRadius(15);
    setClipsToBounds(true);
}

void ZVPopMenuCell::updateWithMenuItemDictionary(const ZVPopMenuItem& item) {
    if (item.imageName) imageView()->setImage(gfx::Image::named(*item.imageName));
    textLabel()->setText(item.title);
}

// ---- ZVPopMenuView

ZVPopMenuView::ZVPopMenuView(std::vector<ZVPopMenuItem> menus)
    : ui::View(ui::Screen::main().bounds()), menus_(std::move(menus)) {
    // Clear, so the host shows through everywhere but the bubble.
    setBackgroundColor(gfx::Color::clear());
}

void ZVPopMenuView::showMenuOnView(const std::shared_ptr<ui::View>& view, gfx::Point point) {
    currentSuperView_ = view;
    targetPoint_ = point;
    setupView();
    showMenu();
}

void ZVPopMenuView::setupView() {
    const double n = static_cast<double>(menus_.size());
    if (!containerView_) {
        containerView_ = std::make_shared<ui::ImageView>();
        // Keeps the edges within the given insets unscaled and tiles the rest.
        if (auto frame = gfx::Image::named("MoreFunctionFrame"))
            containerView_->setImage(
                frame->resizable({30, 10, 30, 50}, gfx::ImageResizingMode::Tile));
        containerView_->setUserInteractionEnabled(true);
        // Right-aligned below kTop. For example, three items give a bubble 143.5 high and a table
        // 136.5 high below the arrow.
        containerView_->setFrame({bounds().width() - kBubbleWidth - kRightMargin, kTop,
                                  kBubbleWidth, n * kItemHeight + kArrowHeight});
        addSubview(containerView_);
    }
    if (!tableView_) {
        const gfx::Rect bubble = containerView_->bounds();
        tableView_ = std::make_shared<ui::TableView>(
            gfx::Rect{0, kArrowHeight, bubble.width(), bubble.height() - kArrowHeight},
            ui::TableViewStyle::Plain);
        tableView_->setBackgroundColor(gfx::Color::clear());
        tableView_->setSeparatorColor(gfx::Color::clear());
        tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        tableView_->setRowHeight(kRowHeight);
        tableView_->setScrollEnabled(false);
        auto self = std::static_pointer_cast<ZVPopMenuView>(shared_from_this());
        tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
        // Cells are dequeued by kCellIdentifier in tableViewCellForRowAtIndexPath.
        tableView_->registerClass<ZVPopMenuCell>(kCellIdentifier);
        containerView_->addSubview(tableView_);
    }
}

void ZVPopMenuView::showMenu() {
    auto host = currentSuperView();
    // If the host is gone, the menu is not shown.
    if (!host) return;
    if (superview() == host) {
        hiddenMenu();
        return;
    }
    // Starts transparent so that it fades in over kAnimationDuration.
    setAlpha(0);
    host->addSubview(shared_from_this());
    ui::View::animate(kAnimationDuration, [this] { setAlpha(1); });
}

void ZVPopMenuView::hiddenMenu() {
    // The completion holds the view weakly, so a menu released during the fade is not kept alive
    // just to be removed.
    std::weak_ptr<ui::View> weak = weak_from_this();
    ui::View::animate(
        kAnimationDuration, [this] { setAlpha(0); },
        [weak](bool) {
            if (auto self = weak.lock()) self->removeFromSuperview();
        });
}

void ZVPopMenuView::touchesEnded(const ui::TouchSet& touches, const ui::Event*) {
    if (touches.empty() || !containerView_) return;
    // Only the first touch counts. Its point is compared with the bubble's frame in this view's
    // coordinates.
    if (!containerView_->frame().contains(touches.front()->locationInView(this))) hiddenMenu();
}

long ZVPopMenuView::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<long>(menus_.size());
}

std::shared_ptr<ui::TableViewCell> ZVPopMenuView::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ZVPopMenuCell>(
        tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
    // A section past the items leaves the dequeued cell as it was, and a failed cast returns null.
    if (cell && indexPath.section >= 0 && indexPath.section < static_cast<long>(menus_.size()))
        cell->updateWithMenuItemDictionary(menus_[static_cast<std::size_t>(indexPath.section)]);
    return cell;
}

std::optional<double> ZVPopMenuView::tableViewHeightForFooterInSection(ui::TableView&, long) {
    // The clear footer after each item spaces the rounded rows apart.
    return kFooterHeight;
}

std::shared_ptr<ui::View> ZVPopMenuView::tableViewViewForFooterInSection(ui::TableView&, long) {
    auto footer = std::make_shared<ui::View>();
    footer->setBackgroundColor(gfx::Color::clear());
    return footer;
}

void ZVPopMenuView::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                     const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // With a delegate, the menu stays open until the delegate closes it. Without one, it closes
    // itself.
    if (auto d = delegate())
        d->popMenuViewDidSelectedMenuAtIndex(*this, indexPath.section);
    else
        hiddenMenu();
}
