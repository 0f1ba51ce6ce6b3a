#pragma once

#include <memory>
#include <string>

#include "app/ZVBaseViewController.h"

class ZVPublishTextViewController;

class ZVPublishTextViewControllerDelegate {
  public:
    virtual ~ZVPublishTextViewControllerDelegate() = default;
    virtual void onPublishText(ZVPublishTextViewController& screen, const std::string& text) = 0;
};

// PLACEHOLDER: the text composing screen: its title and delegate only; no text input or publish
// button.
class ZVPublishTextViewController : public ZVBaseViewController {
  public:
    ZVPublishTextViewController() { setTitle("写文字"); }
    std::shared_ptr<ZVPublishTextViewControllerDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<ZVPublishTextViewControllerDelegate> d) {
        delegate_ = std::move(d);
    }

  private:
    std::weak_ptr<ZVPublishTextViewControllerDelegate> delegate_;
};
