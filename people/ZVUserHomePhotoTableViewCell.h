#pragma once

#include <memory>
#include <string>
#include <vector>

#include "people/ZVUserHomeRowCell.h"

class ZVAlbumPhotoModel;

namespace ui {
class ImageView;
}

// The user home page's personal-album row ("个人相册"): up to 20 square tiles,
// 4 a line, the add tile after the photos on the own personal centre. A tap
// on a tile posts "UserHomePhotoClickWithIndex" with the cell as object.
class ZVUserHomePhotoTableViewCell : public ZVUserHomeRowCell {
  public:
    static constexpr const char* kIdentifier = "photoCell";
    static constexpr const char* kPhotoClick = "UserHomePhotoClickWithIndex";
    static constexpr std::size_t kMaxTiles = 20;
    static constexpr std::size_t kTilesPerLine = 4;

    explicit ZVUserHomePhotoTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kIdentifier);

    void updateCellWithArrayAlbumPhoto(
        const std::vector<std::shared_ptr<ZVAlbumPhotoModel>>& photos, bool isMyPersonalCenter);
    // n: the tiles to show room for (photos, + 1 on the own personal centre).
    static double cellHeightForPhotoCount(long n);
    // Tile i's frame in the content view.
    static gfx::Rect tileFrame(std::size_t index);
    void photoClickAction(const std::shared_ptr<ui::ImageView>& tile);

    bool isMyPersonalCenter() const { return isMyPersonalCenter_; }
    const std::shared_ptr<ui::Label>& labelNoPhoto() const { return labelNoPhoto_; }
    // The tiles in index order.
    std::vector<std::shared_ptr<ui::ImageView>> tiles() const;

    void prepareForReuse() override;

  private:
    void removeTiles();

    std::shared_ptr<ui::Label> labelNoPhoto_;
    bool isMyPersonalCenter_ = false;
};
