#pragma once

#include "feed/ZVTabRootPlaceholder.h"

// PLACEHOLDER: the square tab's root: its title and an empty list that scrolls to its top for tab
// 0; no pages.
class ZVSquareParentViewController : public ZVTabRootPlaceholder {
  public:
    ZVSquareParentViewController() : ZVTabRootPlaceholder("广场", 0) {}
};
