#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/View.h"

namespace ui {

class ImageView;
class Label;
class TableView;
class TableViewRowAction;

enum class TableViewCellStyle {
    Default,   // a text label, an image on the left
    Value1,    // text on the left, detail right-aligned in grey
    Value2,    // small blue text on the left, detail beside it
    Subtitle,  // text with a smaller grey detail line under it
};

enum class TableViewCellAccessoryType {
    None,
    DisclosureIndicator,
    DetailDisclosureButton,
    Checkmark,
    DetailButton,
};

enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };

enum class TableViewCellEditingStyle { None, Delete, Insert };

// One row of a table: a content view that holds what the row shows (the
// style's labels and image, or a subclass's own views), an accessory on the
// right, backgrounds for the normal and the selected look, and a separator
// line at the bottom. Cells are reused: a table hands a cell that scrolled
// away to the next row that asks for its reuse identifier, after
// prepareForReuse.
class TableViewCell : public View {
  public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                           std::string reuseIdentifier = {});
    ~TableViewCell() override;

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    // Subviews go here, so that editing and the accessory can move them.
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    // Made on first use, in the content view; the detail label only in
    // styles that have one (none in Default).
    std::shared_ptr<Label> textLabel();
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // Takes the place of the accessory type's mark.
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);

    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style);
    // Behind everything; fills the cell.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    // Shown while selected or highlighted (unless the selection style is
    // None); a plain grey view unless set.
    std::shared_ptr<View> selectedBackgroundView();
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);
    // The row is swiped open, its actions showing.
    bool showingDeleteConfirmation() const { return swipeOffset_ < 0; }

    // Where the separator runs; the table's inset unless set.
    std::optional<gfx::EdgeInsets> separatorInset() const { return separatorInset_; }
    void setSeparatorInset(std::optional<gfx::EdgeInsets> inset);

    // Called before the table hands the cell to another row. Subclasses
    // reset what a row set; call the base.
    virtual void prepareForReuse();

    void layoutSubviews() override;

  private:
    friend class TableView;
    class RowActionButton;
    class EditingControl;
    class AccessoryMark;

    // Table-side state.
    void setSeparator(bool shown, const gfx::EdgeInsets& inset, gfx::Color color);
    void setEditingControl(bool shown, std::function<void()> onTap);
    // `tapHandler(i)` makes the tap callback of the i-th button.
    void showRowActions(const std::vector<std::shared_ptr<TableViewRowAction>>& actions,
                        const std::function<std::function<void()>(std::size_t)>& tapHandler);
    double rowActionsWidth() const { return actionsWidth_; }
    void setSwipeOffset(double offset, bool animated);
    void hideRowActions();
    void updateSelectionLook();
    void layoutStyleContent(const gfx::Rect& content);

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<View> accessoryMark_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    std::optional<gfx::EdgeInsets> separatorInset_;
    std::shared_ptr<Layer> separator_;
    gfx::EdgeInsets tableSeparatorInset_;
    std::shared_ptr<View> editingControl_;
    std::shared_ptr<View> actionsView_;
    double actionsWidth_ = 0;
    double swipeOffset_ = 0;
};

enum class TableViewRowActionStyle { Default, Destructive = Default, Normal };

// A button uncovered by swiping a row to the left.
class TableViewRowAction {
  public:
    using Handler = std::function<void(TableViewRowAction& action, const IndexPath& row)>;

    static std::shared_ptr<TableViewRowAction> rowAction(TableViewRowActionStyle style,
                                                         std::string title, Handler handler);
    TableViewRowAction(TableViewRowActionStyle style, std::string title, Handler handler)
        : style_(style), title_(std::move(title)), handler_(std::move(handler)) {}

    TableViewRowActionStyle style() const { return style_; }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    // Red for Default, grey for Normal unless set.
    gfx::Color backgroundColor() const;
    void setBackgroundColor(std::optional<gfx::Color> color) { backgroundColor_ = color; }
    const Handler& handler() const { return handler_; }

  private:
    TableViewRowActionStyle style_;
    std::string title_;
    Handler handler_;
    std::optional<gfx::Color> backgroundColor_;
};

}  // namespace ui
