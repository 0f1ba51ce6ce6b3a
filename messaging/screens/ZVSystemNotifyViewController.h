#pragma once

#include "app/ZVBaseViewController.h"

// PLACEHOLDER: the notification list: its title only; no notifications, paging or rows.
class ZVSystemNotifyViewController : public ZVBaseViewController {
  public:
    ZVSystemNotifyViewController();
};
