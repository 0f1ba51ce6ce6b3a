#pragma once

#include <memory>

#include "platform/ui/CollectionViewCell.h"

namespace ui {
class ImageView;
}

// The entry tile of a user billboard: one picture by the billboard's type,
// centred at its own size.
class ZVBillboardCollectionViewCell : public ui::CollectionViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "CellBillboard";

    explicit ZVBillboardCollectionViewCell(const gfx::Rect& frame = {});

    // 1 popularity, 2 newcomers; any other type keeps what the cell shows.
    void updateCellWithBillboardType(long long type);

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    void layoutSubviews() override;

  private:
    std::shared_ptr<ui::ImageView> imageView_;
};
