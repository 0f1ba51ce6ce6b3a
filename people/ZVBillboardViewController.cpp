#include "people/ZVBillboardViewController.h"

ZVBillboardViewController::ZVBillboardViewController(long long billboardType)
    : type_(billboardType) {
    setTitle(billboardType == 2 ? "新人榜" : "人气榜");
    setHidesBottomBarWhenPushed(true);
}
