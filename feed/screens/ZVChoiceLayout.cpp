/*
 * Sizes square tiles once from the main screen width; for example, a 375-point screen gives (375 -
 * 24) / 2 = 175.5.
 */
#include "feed/screens/ZVChoiceLayout.h"

#include "platform/ui/Screen.h"

ZVChoiceLayout::ZVChoiceLayout() {
    const double side = tileSideForScreenWidth(ui::Screen::main().size().width);
    setItemSize({side, side});
    setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    setSectionInset({0, 8, 0, 8});
    setMinimumLineSpacing(8);
    setMinimumInteritemSpacing(8);
}
