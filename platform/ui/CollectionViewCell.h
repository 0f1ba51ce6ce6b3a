#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {

class CollectionViewLayoutAttributes;

// A view a collection view places and reuses: cells and supplementary views
// (section headers and footers).
class CollectionReusableView : public View {
  public:
    explicit CollectionReusableView(const gfx::Rect& frame = {}) : View(frame) {}

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Called before the collection view hands the view to another element.
    virtual void prepareForReuse() {}
    // After the collection view applied the attributes' geometry and look;
    // subclasses read their own attributes here.
    virtual void applyLayoutAttributes(const CollectionViewLayoutAttributes& attributes) {}

  private:
    friend class CollectionView;
    std::string reuseIdentifier_;
};

// One item of a collection: subviews go into the content view, over the
// background and (while selected or highlighted) the selected background.
class CollectionViewCell : public CollectionReusableView {
  public:
    explicit CollectionViewCell(const gfx::Rect& frame = {});

    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    // None unless set: a collection cell shows no selection of its own.
    const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);

    void layoutSubviews() override;

  private:
    friend class CollectionView;
    void updateSelectionLook();

    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace ui
