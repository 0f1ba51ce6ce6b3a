#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/ZVBaseViewController.h"

class ZVPostModel;
class ZVPostPhotoModel;

// The full screen of one paid photo-set post: the blurred cover, title, count
// and price-and-lock button over the grid of the set's photos. Pushed onto the
// current navigation stack; the navigation bar is hidden while it is on top.
class ZVAlbumPhotoDetailViewController : public ZVBaseViewController {
  public:
    // Holds the post strongly; the viewer is the author when the post's author
    // uid equals the signed-in user's, decided once here.
    explicit ZVAlbumPhotoDetailViewController(std::shared_ptr<ZVPostModel> postModel);
    static std::shared_ptr<ZVAlbumPhotoDetailViewController> initWithPostModel(
        std::shared_ptr<ZVPostModel> postModel);

    // Replaced by the post of the detail reply and of the unlock reply.
    const std::shared_ptr<ZVPostModel>& postModel() const { return postModel_; }
    // Empty until the detail reply arrives.
    const std::vector<std::shared_ptr<ZVPostPhotoModel>>& photoList() const { return photoList_; }
    bool isMy() const { return isMy_; }
    // The viewer's membership status towards the author, from the detail
    // reply; only exactly 1 counts as a member.
    const std::optional<long long>& mStatus() const { return mStatus_; }

    void viewDidLoad() override;

  private:
    std::shared_ptr<ZVPostModel> postModel_;
    std::vector<std::shared_ptr<ZVPostPhotoModel>> photoList_;
    bool isMy_ = false;
    std::optional<long long> mStatus_;
};
