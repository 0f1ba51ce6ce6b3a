#pragma once

#include "feed/ZVTabRootPlaceholder.h"

// PLACEHOLDER: the discovery screen: its title and an empty list that scrolls to its top for tab 2;
// no pages.
class ZVDiscoveryViewController : public ZVTabRootPlaceholder {
  public:
    ZVDiscoveryViewController() : ZVTabRootPlaceholder("发现", 2) {}
};
