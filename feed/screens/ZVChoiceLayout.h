#pragma once

#include "platform/ui/CollectionViewFlowLayout.h"

// Two columns of square tiles, 8 points apart and 8 points from the sides of
// a grid as wide as the main screen.
class ZVChoiceLayout : public ui::CollectionViewFlowLayout {
  public:
    ZVChoiceLayout();
    static double tileSideForScreenWidth(double width) { return (width - 24) / 2; }
};
