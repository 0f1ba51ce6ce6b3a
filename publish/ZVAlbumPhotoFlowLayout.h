#pragma once

#include "platform/ui/CollectionViewFlowLayout.h"

// The photo-set grid's layout: vertical, section inset top 15 and 1 on the
// other sides, one point between lines and items.
class ZVAlbumPhotoFlowLayout : public ui::CollectionViewFlowLayout {
  public:
    ZVAlbumPhotoFlowLayout();
};
