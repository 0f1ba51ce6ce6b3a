/*
 * Builds a bottom sheet with a title bar (cancel on the left, title, done on the right) over a
 * one-column picker. initWithTitle wires the picker's data source and delegate to the sheet
 * itself. The two setters fill parallel lists of codes and descriptions, and picking a row stores
 * its code. showInView and quitPickerView slide the sheet in and out. Done and cancel both start
 * hiding the sheet before reporting to the delegate.
 */
#include "ui/QJPickerView.h"

#include "platform/foundation/RunLoop.h"
#include "ui/UIColor+Hex.h"

namespace {

// The sheet as laid out at its design width; showInView stretches it.
constexpr double kDesignWidth = 320;
constexpr double kButtonWidth = 60;

}  // namespace

// Use this rather than the bare constructor: only here do the title and the picker's data source
// and delegate get set, because they need the sheet as a shared pointer.
std::shared_ptr<QJPickerView> QJPickerView::initWithTitle(
    const std::string& title, std::weak_ptr<ui::ActionSheetDelegate> delegate) {
    auto sheet = std::make_shared<QJPickerView>();
    sheet->setDelegate(std::move(delegate));
    sheet->titleLabel_->setText(title);
    sheet->qjPicker_->setDataSource(sheet);
    sheet->qjPicker_->setDelegate(sheet);
    return sheet;
}

QJPickerView::QJPickerView() {
    // The sheet's height is the title bar plus the platform's default picker height; its width
    // stays at the design width until showInView.
    const double pickerHeight = ui::PickerView::kDefaultHeight;
    setFrame({0, 0, kDesignWidth, kTitleBarHeight + pickerHeight});
    setBackgroundColor(gfx::Color::whiteColor());

    titleView_ = std::make_shared<ui::View>(gfx::Rect{0, 0, kDesignWidth, kTitleBarHeight});
    titleView_->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    addSubview(titleView_);

    titleLabel_ = std::make_shared<ui::Label>(gfx::Rect{0, 0, kDesignWidth, kTitleBarHeight});
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    titleLabel_->setFont(gfx::Font::systemFont(16));
    titleLabel_->setTextColor(colorWithHexColorString("333333", 1));
    addSubview(titleLabel_);

    // The buttons hold the sheet weakly: it owns them.
    cancelBtn_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, kButtonWidth, kTitleBarHeight});
    cancelBtn_->setTitle("取消");
    cancelBtn_->setTitleColor(colorWithHexColorString("666666", 1));
    cancelBtn_->titleLabel()->setFont(gfx::Font::systemFont(16));
    cancelBtn_->addTarget([this](ui::Control&) { cancel(); }, ui::ControlEvents::TouchUpInside,
                          this);
    addSubview(cancelBtn_);

    doneBtn_ = std::make_shared<ui::Button>(
        gfx::Rect{kDesignWidth - kButtonWidth, 0, kButtonWidth, kTitleBarHeight});
    doneBtn_->setTitle("确定");
    doneBtn_->setTitleColor(colorWithHexColorString("4fc396", 1));
    doneBtn_->titleLabel()->setFont(gfx::Font::systemFont(16));
    doneBtn_->addTarget([this](ui::Control& sender) { locate(sender); },
                        ui::ControlEvents::TouchUpInside, this);
    addSubview(doneBtn_);

    qjPicker_ =
        std::make_shared<ui::PickerView>(gfx::Rect{0, kTitleBarHeight, kDesignWidth, pickerHeight});
    // Only the picker resizes with the sheet; the title bar's parts are widened by hand in
    // showInView.
    qjPicker_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    addSubview(qjPicker_);
}

void QJPickerView::setDataSourceDesc(std::vector<std::string> desc) {
    dataSourceDesc_ = std::move(desc);
    // The row count comes from the codes and the row titles from the descriptions, so both lists
    // should have the same length; a row without a description shows no title.
    qjPicker_->reloadAllComponents();
}

void QJPickerView::setDataSourceCode(std::vector<long long> codes) {
    dataSourceCode_ = std::move(codes);
    qjPicker_->reloadAllComponents();
}

void QJPickerView::slide(ui::Transition::Subtype from) {
    auto push = ui::Transition::animation();
    push->setType(ui::Transition::Type::Push);
    push->setSubtype(from);
    push->setDuration(kTransitionDuration);
    push->setTimingFunction(ui::TimingFunction(ui::TimingFunction::Name::EaseInEaseOut));
    layer()->addAnimation(push);
}

// A null view leaves the sheet hidden and untouched.
void QJPickerView::showInView(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    slide(ui::Transition::Subtype::FromTop);
    setAlpha(1);
    const gfx::Rect v = view->bounds();
    gfx::Rect f = frame();
    // The sheet is pinned to the bottom edge at the view's full width, keeping its height: for a
    // 667-point-high view and height h, y is 667 - h.
    setFrame({0, v.height() - f.height(), v.width(), f.height()});
    // The title bar takes the whole width and done moves to its right end.
    const double oldWidth = titleView_->frame().width();
    gfx::Rect t = titleView_->frame();
    titleView_->setFrame({t.x(), t.y(), v.width(), t.height()});
    gfx::Rect l = titleLabel_->frame();
    titleLabel_->setFrame({l.x(), l.y(), v.width(), l.height()});
    gfx::Rect d = doneBtn_->frame();
    // Done moves by the width gained: from 320 to 375, x goes from 260 to 315, so its right edge
    // stays on the bar's edge; a second call in the same view moves it by 0.
    doneBtn_->setFrame({d.x() + v.width() - oldWidth, d.y(), d.width(), d.height()});
    view->addSubview(shared_from_this());
}

void QJPickerView::quitPickerView() {
    slide(ui::Transition::Subtype::FromBottom);
    setAlpha(0);
    std::weak_ptr<ui::View> weak = weak_from_this();
    // Removal waits for the slide-out to finish; the weak capture means a sheet released meanwhile
    // is not kept alive just to be removed.
    foundation::RunLoop::main().scheduleAfter(kTransitionDuration, [weak] {
        if (auto self = weak.lock()) self->removeFromSuperview();
    });
}

void QJPickerView::locate(ui::Control&) {
    // Done without any row picked reports the first code; a code already set by a selection or
    // setSelectCode is kept.
    if (!selectCode_ && !dataSourceCode_.empty()) selectCode_ = dataSourceCode_.front();
    quitPickerView();
    if (auto d = delegate()) d->actionSheetClickedButtonAtIndex(*this, 1);
}

void QJPickerView::cancel() {
    quitPickerView();
    if (auto d = delegate()) d->actionSheetClickedButtonAtIndex(*this, 0);
}

long QJPickerView::pickerViewNumberOfRowsInComponent(ui::PickerView&, long) {
    return static_cast<long>(dataSourceCode_.size());
}

std::optional<std::string> QJPickerView::pickerViewTitleForRow(ui::PickerView&, long row, long) {
    // Rows outside the description list get no title.
    if (row < 0 || row >= static_cast<long>(dataSourceDesc_.size())) return std::nullopt;
    return dataSourceDesc_[static_cast<std::size_t>(row)];
}

void QJPickerView::pickerViewDidSelectRow(ui::PickerView&, long row, long) {
    // Out-of-range rows are ignored, and the previous selection stays.
    if (row < 0 || row >= static_cast<long>(dataSourceCode_.size())) return;
    selectCode_ = dataSourceCode_[static_cast<std::size_t>(row)];
}
