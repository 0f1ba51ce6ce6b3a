#include "paid/ZVMyMembershipListViewController.h"

ZVMyMembershipListViewController::ZVMyMembershipListViewController(std::optional<long long> uid)
    : uid_(uid) {
    setTitle("会员");
    setHidesBottomBarWhenPushed(true);
}
