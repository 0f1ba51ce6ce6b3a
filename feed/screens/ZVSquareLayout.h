#pragma once

#include "platform/ui/CollectionViewFlowLayout.h"

// The two-column card grid of the square and of a reward's entries: cards
// (W − 24) / 2 wide and 42 points taller than wide, 8 points apart and from
// the sides, so two columns fill the main screen's width W exactly.
class ZVSquareLayout : public ui::CollectionViewFlowLayout {
  public:
    ZVSquareLayout();
    static gfx::Size itemSizeForScreenWidth(double width);
};
