#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {

class Label;

// A reusable section header or footer: a content view and a title label.
// Tables show titles from their data source in one of these.
class TableViewHeaderFooterView : public View {
  public:
    explicit TableViewHeaderFooterView(std::string reuseIdentifier = {});
    ~TableViewHeaderFooterView() override;

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    // Made on first use, in the content view.
    std::shared_ptr<Label> textLabel();
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    virtual void prepareForReuse() {}
    void layoutSubviews() override;

  private:
    friend class TableView;
    enum class Look { Custom, PlainHeader, GroupedHeader, GroupedFooter };
    // How a table shows a title in it.
    void setLook(Look look);

    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<Label> textLabel_;
    Look look_ = Look::Custom;
};

}  // namespace ui
