#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class ZVUserInfoSimpleModel;

// A round avatar of a fixed side that loads the thumbnail of its size, shows
// a placeholder meanwhile, and a VIP mark in its lower right corner.
class ZVAvatarView : public ui::View {
  public:
    explicit ZVAvatarView(double size);

    void updateWithUserInfoSimpleModel(const ZVUserInfoSimpleModel& model);

    // The address asked for a side length: the 80, 150 or 300 thumbnail, or
    // the address itself above 150 points.
    static std::optional<std::string> thumbnailUrl(const std::optional<std::string>& url,
                                                   double size);

    const std::shared_ptr<ui::ImageView>& imageViewAvatar() const { return imageViewAvatar_; }
    const std::shared_ptr<ui::ImageView>& imageViewVip() const { return imageViewVip_; }
    double size() const { return size_; }
    void setSize(double size) { size_ = size; }

  private:
    std::shared_ptr<ui::ImageView> imageViewAvatar_;
    std::shared_ptr<ui::ImageView> imageViewVip_;
    double size_ = 0;
};
