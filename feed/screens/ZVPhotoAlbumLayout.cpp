/*
 * Configures a vertical flow layout of square tiles whose side is derived from the main screen's
 * width.
 */
#include "feed/screens/ZVPhotoAlbumLayout.h"

#include <algorithm>

#include "platform/ui/Screen.h"

ZVPhotoAlbumLayout::ZVPhotoAlbumLayout(long rowCellCount) {
    setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    setSectionInset({2, 2, 2, 2});
    setMinimumLineSpacing(2);
    setMinimumInteritemSpacing(0);
    const double side = tileSideForScreenWidth(ui::Screen::main().size().width, rowCellCount);
    setItemSize({side, side});
}

double ZVPhotoAlbumLayout::tileSideForScreenWidth(double width, long rowCellCount) {
    const long n = std::max(1L, rowCellCount);
    // There are n + 1 gaps of 2 points each. For a 375-wide screen with 3 tiles: (375 - 8) / 3 ≈
    // 122.3. A count below 1 is treated as 1.
    return (width - static_cast<double>(n + 1) * 2) / static_cast<double>(n);
}
