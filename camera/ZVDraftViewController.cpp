#include "camera/ZVDraftViewController.h"

ZVDraftViewController::ZVDraftViewController() {
    setTitle("草稿箱");
    setHidesBottomBarWhenPushed(true);
}
