/*
 * A vertical two-column grid with 8-point gaps and side insets. The item size is computed once,
 * from the main screen's width at construction.
 */
#include "feed/screens/ZVSquareLayout.h"

#include "platform/ui/Screen.h"

ZVSquareLayout::ZVSquareLayout() {
    setItemSize(itemSizeForScreenWidth(ui::Screen::main().size().width));
    setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    setSectionInset({0, 8, 0, 8});
    setMinimumLineSpacing(8);
    setMinimumInteritemSpacing(8);
}

gfx::Size ZVSquareLayout::itemSizeForScreenWidth(double width) {
    // 24 is two 8-point insets plus one 8-point gap. Example: a 375 width gives items 175.5 ×
    // 217.5.
    const double w = (width - 24) / 2;
    return {w, w + 42};
}
