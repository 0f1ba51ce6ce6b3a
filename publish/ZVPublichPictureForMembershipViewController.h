#pragma once

#include <memory>
#include <string>

#include "app/ZVBaseViewController.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

class ZVPublichPictureForMembershipViewController;

class ZVPublichPictureForMembershipDelegate {
  public:
    virtual ~ZVPublichPictureForMembershipDelegate() = default;
    // Called from a background queue.
    virtual void onPublichPicture(ZVPublichPictureForMembershipViewController& screen,
                                  const std::string& resourcePath, const std::string& content,
                                  gfx::Size resourceSize, bool forMembership) = 0;
};

// PLACEHOLDER: the picture composing screen: its title, picture and delegate only; no text input,
// members-only switch or compression.
class ZVPublichPictureForMembershipViewController : public ZVBaseViewController {
  public:
    explicit ZVPublichPictureForMembershipViewController(gfx::ImagePtr image)
        : image_(std::move(image)) {
        setTitle("发照片");
    }
    const gfx::ImagePtr& image() const { return image_; }
    std::shared_ptr<ZVPublichPictureForMembershipDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<ZVPublichPictureForMembershipDelegate> d) {
        delegate_ = std::move(d);
    }

  private:
    gfx::ImagePtr image_;
    std::weak_ptr<ZVPublichPictureForMembershipDelegate> delegate_;
};
