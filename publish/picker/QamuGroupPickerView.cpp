/*
 * A drop-down list of albums that waits one screen height above the top and slides down over the
 * screen. It is both the data source and the delegate of its own table. Rows come from the shared
 * albums vector, and a tap passes only the row index to the touch callback. show and dismiss set
 * the open flag at once, before their frame animations finish, while toggle decides from the
 * frame's current y.
 */
#include "publish/picker/QamuGroupPickerView.h"

#include "platform/ui/Screen.h"
#include "publish/picker/QamuGroupViewCell.h"

namespace {

constexpr double kTableTop = 64;
constexpr double kRowHeight = 90;

double screenHeight() {
    return ui::Screen::main().bounds().height();
}

}  // namespace

std::shared_ptr<QamuGroupPickerView> QamuGroupPickerView::initWithGroups(
    std::shared_ptr<Groups> groups) {
    auto view = std::make_shared<QamuGroupPickerView>(std::move(groups));
    // The table holds the view only weakly, so the view must already be owned by a shared_ptr when
    // it is registered. This is why a factory does it: in the constructor, weak_from_this would
    // still be empty.
    view->tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(view));
    view->tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(view));
    return view;
}

// Starts exactly one screen height above the top, fully out of sight.
QamuGroupPickerView::QamuGroupPickerView(std::shared_ptr<Groups> groups)
    : ui::View(gfx::Rect{0, -screenHeight(), ui::Screen::main().bounds().width(), screenHeight()}),
      groups_(std::move(groups)) {
    layer()->setCornerRadius(4);
    setClipsToBounds(true);
    setBackgroundColor(gfx::Color::whiteColor());
    const gfx::Rect b = bounds();
    // The table fills the view below its top 64 points and keeps that offset as the view resizes.
    tableView_ =
        std::make_shared<ui::TableView>(gfx::Rect{0, kTableTop, b.width(), b.height() - kTableTop});
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight |
                                    ui::Autoresizing::FlexibleTopMargin);
    tableView_->setContentInset({1, 0, 0, 0});
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setRowHeight(kRowHeight);
    tableView_->setBackgroundColor(gfx::Color::whiteColor());
    tableView_->registerClass<QamuGroupViewCell>(kCellIdentifier);
    addSubview(tableView_);
}

void QamuGroupPickerView::reloadData() {
    tableView_->reloadData();
}

void QamuGroupPickerView::show() {
    isOpen_ = true;
    // Weak capture: if the view is freed while either step is pending, the frame change is
    // skipped.
    std::weak_ptr<ui::View> weak = weak_from_this();
    auto moveTo = [weak](double y) {
        if (auto self = weak.lock()) {
            gfx::Rect f = self->frame();
            f.origin.y = y;
            self->setFrame(f);
        }
    };
    // Overshoots to y 5 and then settles back to 0, which gives a small bounce.
    ui::View::animate(
        0.25, [moveTo] { moveTo(5); },
        [moveTo](bool) {
            ui::View::animate(0.15, 0, ui::AnimationOptions::CurveEaseOut, [moveTo] { moveTo(0); });
        });
}

void QamuGroupPickerView::dismiss(bool animated) {
    isOpen_ = false;
    gfx::Rect f = frame();
    f.origin.y = -screenHeight();
    if (animated)
        ui::View::animate(0.3, [this, f] { setFrame(f); });
    else
        setFrame(f);
}

// Decides from the frame's y rather than from isOpen_: any y below 0 counts as closed.
void QamuGroupPickerView::toggle() {
    if (frame().origin.y < 0)
        show();
    else
        dismiss(true);
}

long QamuGroupPickerView::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return groups_ ? static_cast<long>(groups_->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> QamuGroupPickerView::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<QamuGroupViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
    // A row is filled only when its index is inside the shared vector, which may have changed
    // since the row count was read.
    if (groups_ && !groups_->empty() && indexPath.row < static_cast<long>(groups_->size()))
        cell->applyData((*groups_)[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

void QamuGroupPickerView::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                           const ui::IndexPath& indexPath) {
    if (blockTouchCell_) blockTouchCell_(indexPath.row);
}
