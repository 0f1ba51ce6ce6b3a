/*
 * Keeps the user, nickname and mode, and titles the screen from the nickname; the bottom bar hides
 * when it is pushed.
 */
#include "paid/ZVChoiceParentViewController.h"

#include <utility>

ZVChoiceParentViewController::ZVChoiceParentViewController(ZVNumberField uid, std::string nickName,
                                                           bool unlockedOnly)
    : uid_(uid), nickName_(std::move(nickName)), unlockedOnly_(unlockedOnly) {
    setTitle(nickName_ + "的精选");
    setHidesBottomBarWhenPushed(true);
}
