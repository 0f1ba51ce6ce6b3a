#pragma once

#include <string>

#include "account/AccountModel.h"
#include "app/ZVBaseViewController.h"

// One user's paid content in two paged tabs, photo sets then videos: in the
// normal mode that user's featured posts, in the unlocked-only mode the posts
// of that user the viewer has unlocked. The title reads "<nickname>的精选" in
// both modes.
class ZVChoiceParentViewController : public ZVBaseViewController {
  public:
    ZVChoiceParentViewController(ZVNumberField uid, std::string nickName, bool unlockedOnly);

    const ZVNumberField& uid() const { return uid_; }
    const std::string& nickName() const { return nickName_; }
    bool unlockedOnly() const { return unlockedOnly_; }

  private:
    ZVNumberField uid_;
    std::string nickName_;
    bool unlockedOnly_;
};
