/*
 * Sets the vertical grid's spacing once, in the constructor; the collection view reads these
 * values when laying out cells.
 */
#include "publish/ZVAlbumPhotoFlowLayout.h"

ZVAlbumPhotoFlowLayout::ZVAlbumPhotoFlowLayout() {
    setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    setSectionInset({15, 1, 1, 1});
    setMinimumLineSpacing(1);
    setMinimumInteritemSpacing(1);
}
