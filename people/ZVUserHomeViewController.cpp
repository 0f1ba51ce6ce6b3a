#include "people/ZVUserHomeViewController.h"

ZVUserHomeViewController::ZVUserHomeViewController() {
    setTitle("我的");
}

std::shared_ptr<ZVUserHomeViewController> ZVUserHomeViewController::initForMyPersonalCenter() {
    auto page = std::make_shared<ZVUserHomeViewController>();
    page->myPersonalCenter_ = true;
    return page;
}

std::shared_ptr<ZVUserHomeViewController> ZVUserHomeViewController::initWithUid(
    std::optional<long long> uid) {
    auto page = std::make_shared<ZVUserHomeViewController>();
    page->uid_ = uid;
    page->setTitle("主页");
    page->setHidesBottomBarWhenPushed(true);
    return page;
}
