#include "messaging/screens/ZVSystemNotifyViewController.h"

ZVSystemNotifyViewController::ZVSystemNotifyViewController() {
    setTitle("通知");
    setHidesBottomBarWhenPushed(true);
}
