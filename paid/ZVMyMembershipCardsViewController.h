#pragma once

#include "app/ZVBaseViewController.h"

// PLACEHOLDER: the signed-in user's membership cards: its title only; no card list.
class ZVMyMembershipCardsViewController : public ZVBaseViewController {
  public:
    ZVMyMembershipCardsViewController();
};
