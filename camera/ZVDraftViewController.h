#pragma once

#include "app/ZVBaseViewController.h"

// PLACEHOLDER: the drafts box: its title only; no list of saved remix drafts.
class ZVDraftViewController : public ZVBaseViewController {
  public:
    ZVDraftViewController();
};
