#include "paid/ZVAlbumPhotoDetailViewController.h"

#include "account/AccountManager.h"
#include "account/ZVUserInfoSimpleModel.h"
#include "feed/ZVPostModel.h"

ZVAlbumPhotoDetailViewController::ZVAlbumPhotoDetailViewController(
    std::shared_ptr<ZVPostModel> postModel)
    : postModel_(std::move(postModel)) {
    setHidesBottomBarWhenPushed(true);
    const auto author =
        postModel_ && postModel_->userInfoSimple ? postModel_->userInfoSimple->uid : std::nullopt;
    const auto viewer = AccountManager::sharedAccountManager().currentUserid();
    isMy_ = author && viewer && *author == *viewer;
}

std::shared_ptr<ZVAlbumPhotoDetailViewController>
ZVAlbumPhotoDetailViewController::initWithPostModel(std::shared_ptr<ZVPostModel> postModel) {
    return std::make_shared<ZVAlbumPhotoDetailViewController>(std::move(postModel));
}

void ZVAlbumPhotoDetailViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    setTitle("套图");
}
