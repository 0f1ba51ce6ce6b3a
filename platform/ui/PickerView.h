#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/ui/View.h"

namespace ui {

class PickerView;

class PickerViewDataSource {
  public:
    virtual ~PickerViewDataSource() = default;
    virtual long numberOfComponentsInPickerView(PickerView& pickerView) = 0;
    virtual long pickerViewNumberOfRowsInComponent(PickerView& pickerView, long component) = 0;
};

// How rows look and what happens when one is chosen. A row shows the view
// the delegate gives, else its attributed title, else its title.
class PickerViewDelegate {
  public:
    virtual ~PickerViewDelegate() = default;
    virtual std::optional<std::string> pickerViewTitleForRow(PickerView& pickerView, long row,
                                                             long component) {
        return std::nullopt;
    }
    virtual std::optional<gfx::AttributedString> pickerViewAttributedTitleForRow(
        PickerView& pickerView, long row, long component) {
        return std::nullopt;
    }
    // `reusing` is the view this row showed before, if any.
    virtual std::shared_ptr<View> pickerViewViewForRow(PickerView& pickerView, long row,
                                                       long component,
                                                       std::shared_ptr<View> reusing) {
        return nullptr;
    }
    virtual void pickerViewDidSelectRow(PickerView& pickerView, long row, long component) {}
    // 0: the default height (32) or an equal share of the width.
    virtual double pickerViewRowHeightForComponent(PickerView& pickerView, long component) {
        return 0;
    }
    virtual double pickerViewWidthForComponent(PickerView& pickerView, long component) { return 0; }
};

// Columns of rows that turn like wheels; the row in the middle is the
// selected one. A drag turns the column under the finger and settles on the
// nearest row; a tap on a row above or below the middle turns to it. Either
// tells the delegate; selecting in code does not.
class PickerView : public View {
  public:
    static constexpr double kDefaultHeight = 216;
    static constexpr double kDefaultRowHeight = 32;

    PickerView();
    explicit PickerView(const gfx::Rect& frame);

    std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<PickerViewDataSource> d);
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PickerViewDelegate> d);

    long numberOfComponents() const { return static_cast<long>(columns_.size()); }
    long numberOfRowsInComponent(long component) const;
    gfx::Size rowSizeForComponent(long component) const;
    // Asks the data source and delegate again; selections stay where they fit.
    void reloadAllComponents();
    void reloadComponent(long component);

    // -1 for a column without rows (or none).
    long selectedRowInComponent(long component) const;
    void selectRow(long row, long component, bool animated = false);
    // The delegate's view shown for the row, if it gives views.
    std::shared_ptr<View> viewForRow(long row, long component) const;
    // The text shown for the row (attributed title's or title).
    std::string titleForRow(long row, long component) const;

    bool showsSelectionIndicator() const { return showsIndicator_; }
    void setShowsSelectionIndicator(bool on) { showsIndicator_ = on; }

    // Where a column is, in bounds coordinates.
    gfx::Rect rectForComponent(long component) const;
    // Where a row shows now (it may lie outside the bounds).
    gfx::Rect rectForRow(long row, long component) const;

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;
    // A finger on the picker turns it; recognizers above wait.
    bool preventsGestureRecognizer(const GestureRecognizer& recognizer) const override;

  private:
    struct Column {
        long rows = 0;
        long selected = 0;
        std::vector<std::shared_ptr<View>> views;  // per row, when the delegate gives views
    };
    bool validComponent(long c) const { return c >= 0 && c < numberOfComponents(); }
    double rowHeight(long component) const;
    void loadColumn(long component);
    void finishDrag(double y);

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    std::vector<Column> columns_;
    bool showsIndicator_ = true;
    bool loaded_ = false;
    // A touch in progress: its column, where it began and how far it moved.
    long dragColumn_ = -1;
    double dragStartY_ = 0;
    double dragOffset_ = 0;
    bool dragged_ = false;
};

}  // namespace ui
