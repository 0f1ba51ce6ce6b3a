/*
 * Sets up the flow layout once: sideways scrolling, 10-point insets and gaps, 64 × 84 tiles.
 */
#include "camera/ZVRemixResourceLayout.h"

ZVRemixResourceLayout::ZVRemixResourceLayout() {
    setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    setSectionInset({10, 10, 10, 10});
    setMinimumLineSpacing(10);
    setMinimumInteritemSpacing(0);
    setItemSize({64, 84});
}
