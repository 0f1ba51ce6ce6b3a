#pragma once

#include "platform/ui/CollectionViewFlowLayout.h"

// Square tiles, n to a row, 2 points apart and 2 points from every edge of
// a grid as wide as the main screen.
class ZVPhotoAlbumLayout : public ui::CollectionViewFlowLayout {
  public:
    explicit ZVPhotoAlbumLayout(long rowCellCount);
    static double tileSideForScreenWidth(double width, long rowCellCount);
};
