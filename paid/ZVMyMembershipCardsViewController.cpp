#include "paid/ZVMyMembershipCardsViewController.h"

ZVMyMembershipCardsViewController::ZVMyMembershipCardsViewController() {
    setTitle("会员卡");
}
