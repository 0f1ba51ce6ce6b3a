#pragma once

#include "platform/ui/CollectionViewFlowLayout.h"

// The editor's catalogue rows: 64 × 84 tiles in one sideways-scrolling line,
// 10 points around the row and between tiles.
class ZVRemixResourceLayout : public ui::CollectionViewFlowLayout {
  public:
    ZVRemixResourceLayout();
};
