/*
 * Handles the album side of the home page. A tile tap either opens the asset picker (the add tile)
 * or a photo browser. Picked assets are reduced off the main thread, written to cache files,
 * registered as resources and sent to the server. One AlbumAdd is shared by the background block,
 * the request callbacks and the main-thread finish. Its appended and failed flags let
 * addAlbumPhotosFinished and addAlbumPhotosFailed run in either order. Both check the page's uid
 * and the owner's sign-in before touching the album, and deleteImage applies a similar check
 * before deleting.
 */
#include <nlohmann/json.hpp>

#include <algorithm>

#include "account/AccountRequestOperator.h"
#include "app/ZVDirectoryManager.h"
#include "media/ZorResource.h"
#include "media/ZorResourceManager.h"
#include "net/ZVJsonMapper.h"
#include "people/ZVAlbumPhotoModel.h"
#include "people/ZVUserHomePhotoTableViewCell.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "ui/UIImage+Extensions.h"

// One add of picked photos: the records made for it, and where it stands.
// The local append and the server's answer come in either order.
struct ZVUserHomeViewController::AlbumAdd {
    // The sign-in current when the add started. credentialsFor on it yields nothing once that
    // sign-in has ended.
    AccountManager::SignInTicket owner;
    // The page's user when the add started, compared with uid_ before the result lands.
    std::optional<long long> uid;
    // The models made from the picked assets. Their photo ids are filled in by the server's
    // answer, by position.
    PhotoList photos;
    std::shared_ptr<ui::ProgressHUD> overlay;
    // Set once the photos are on the page, so a later failure knows to take them off again.
    bool appended = false;
    // Set by the sign-in check or by a request failure. Once set, a later finish no longer
    // appends.
    bool failed = false;
};

// Yields an empty vector when the asset gives no image, and the caller skips such paths.
std::vector<std::uint8_t> ZVUserHomeViewController::albumJpegForAsset(const std::string& path) {
    auto image = imageForAsset(path, 1024);
    if (!image) return {};
    return compressToSize(*image, 200);
}

// Every loaded home page observes the same notification. Only the one on screen, of the same kind
// (own centre or not) as the posting cell, acts.
void ZVUserHomeViewController::clickPhotoAction(const foundation::Notification& note) {
    if (!isShownNow()) return;
    if (note.userInfo.boolValue("isMyPersonalCenter") != myPersonalCenter_) return;
    const long long index = note.userInfo.integerValue("index");
    const auto count = static_cast<long long>(arrayAlbumPhoto_.size());
    // The add tile's index equals the photo count. The picker allows only photos, at most
    // kMaxAlbumPhotos minus the current count, so with 7 photos it is kMaxAlbumPhotos − 7.
    if (index == count) {
        auto picker = std::make_shared<QamuAssetsPickerController>();
        picker->setDelegate(std::static_pointer_cast<QamuAssetsPickerControllerDelegate>(self()));
        picker->setMaximumNumberOfSelectionVideo(0);
        picker->setMaximumNumberOfSelectionPhoto(static_cast<std::int64_t>(kMaxAlbumPhotos) -
                                                 count);
        presentViewController(picker, true);
        return;
    }
    // Index equal to count has already returned, so this rejects anything beyond the last photo as
    // well as negatives.
    if (index < 0 || index > count) return;
    ZVImageDetailViewController::ModelList models;
    // One model per photo, with null photos giving empty models, so browser indices stay aligned
    // with tile indices.
    for (const auto& photo : arrayAlbumPhoto_) {
        auto model = std::make_shared<ZVImageModel>();
        model->setImageUrl(photo ? photo->resourceUrl : std::nullopt);
        model->setEventId(photo ? photo->photoId : std::nullopt);
        models.push_back(model);
    }
    auto browser =
        ZVImageDetailViewController::initWithImageModels(models, myPersonalCenter_ ? 3 : 1, {});
    browser->scrollToIndex(static_cast<long>(index));
    auto tile = note.userInfo.object<ui::ImageView>("imageView");
    gfx::Rect from;
    // Without a tile the transition starts from an empty rect and no image.
    if (tile) from = tile->convertRectToView(tile->bounds(), nullptr);
    auto start = std::make_shared<ui::ImageView>(from);
    if (tile) start->setImage(tile->image());
    start->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageDetailTransitioningDelegate_ = std::make_shared<ZVImageDetailTransitioningDelegate>(start);
    browser->setTransitioningDelegate(imageDetailTransitioningDelegate_);
    presentViewController(browser, true);
}

void ZVUserHomeViewController::didFinishPickingAsserts(
    const std::vector<av::LibraryAssetPtr>& assets) {
    // An empty pick shows no overlay and sends nothing.
    if (assets.empty()) return;
    auto add = std::make_shared<AlbumAdd>();
    add->overlay = ui::ProgressHUD::showHUDAddedTo(view(), true);
    add->overlay->setLabelText("请稍等");
    std::vector<std::string> paths;
    // Null assets are skipped. The paths are copied into the background block.
    for (const auto& asset : assets)
        if (asset) paths.push_back(asset->path().string());
    // The add belongs to this page's user and the sign-in it started in: it
    // goes out only while that sign-in lasts, and lands only on that album.
    add->owner = AccountManager::sharedAccountManager().signInTicket();
    add->uid = uid_;
    // The uid is copied so the background block never reads the page's state.
    const auto uid = uid_;
    std::weak_ptr<ZVUserHomeViewController> weak = self();
    // The page is held weakly, so closing it during the reduction frees it and drops the finish.
    foundation::DispatchQueue::global().async([weak, paths, uid, add] {
        for (const auto& path : paths) {
            const auto jpeg = albumJpegForAsset(path);
            // Each failing asset is skipped alone, so the add can end with fewer photos than
            // picked, or none.
            if (jpeg.empty()) continue;
            const std::string file =
                ZVDirectoryManager::sharedDirectoryManager().imageCacheNewFile(false);
            if (!foundation::FileManager::writeAtomically(
                    file,
                    std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size())))
                continue;
            auto url = ZorResourceManager::sharedInstance().addResource(file, kZorResourceImage);
            if (!url) continue;
            auto photo = std::make_shared<ZVAlbumPhotoModel>();
            photo->resourceUrl = url;
            photo->resourcePath = file;
            photo->uid = uid;
            add->photos.push_back(photo);
        }
        // Reducing takes a while: its owner may have signed out meanwhile.
        const auto me = AccountManager::sharedAccountManager().credentialsFor(add->owner);
        // The sign-in has ended or now belongs to someone else. The add is marked failed, and the
        // finish still runs on the main thread so the overlay is hidden.
        if (!me || me->uid != uid) {
            add->failed = true;
            foundation::DispatchQueue::main().async([weak, add] {
                if (auto page = weak.lock()) page->addAlbumPhotosFinished(add);
            });
            return;
        }
        // The request uses the owner's token, not whatever account is current by then.
        AccountRequestOperator::addPersonalAlbumPhotosForUid(
            uid, me->token, add->photos,
            [add](const nlohmann::json& data) {
                // A non-array answer leaves every id unset, and deleteImage then refuses those
                // photos.
                if (!data.is_array()) return;
                // Ids are matched by position. Extra entries on either side are ignored.
                const std::size_t n = std::min(data.size(), add->photos.size());
                for (std::size_t i = 0; i < n; ++i)
                    add->photos[i]->photoId = ZVJsonMapper::number(foundation::Value(data[i]));
            },
            [weak, add](const foundation::Error& error) {
                if (auto page = weak.lock()) page->addAlbumPhotosFailed(add, error.text);
            });
        // The finish is queued right after the request is issued, not after its answer. This is
        // why the append and a failure can come in either order.
        foundation::DispatchQueue::main().async([weak, add] {
            if (auto page = weak.lock()) page->addAlbumPhotosFinished(add);
        });
    });
}

void ZVUserHomeViewController::addAlbumPhotosFinished(const std::shared_ptr<AlbumAdd>& add) {
    // The page may show another account by now.
    const bool samePage =
        uid_ == add->uid && AccountManager::sharedAccountManager().credentialsFor(add->owner);
    if (!add->failed && samePage) {
        arrayAlbumPhoto_.insert(arrayAlbumPhoto_.end(), add->photos.begin(), add->photos.end());
        add->appended = true;
        tableViewInfo_->reloadData();
    }
    // The overlay is hidden on every path, failed or not, same page or not.
    add->overlay->setRemoveFromSuperViewOnHide(true);
    add->overlay->hide(true);
}

// Photos the server never stored do not stay on the page as if added.
void ZVUserHomeViewController::addAlbumPhotosFailed(const std::shared_ptr<AlbumAdd>& add,
                                                    const std::string& text) {
    // Marked first, so a finish still to come does not append.
    add->failed = true;
    // A page that has moved to another user or sign-in is left alone, with no error shown.
    if (uid_ != add->uid || !AccountManager::sharedAccountManager().credentialsFor(add->owner))
        return;
    if (add->appended) {
        // The add's own models are removed by pointer identity, so photos added in other ways
        // stay.
        std::erase_if(arrayAlbumPhoto_, [&](const auto& photo) {
            return std::find(add->photos.begin(), add->photos.end(), photo) != add->photos.end();
        });
        add->appended = false;
    }
    // Reloads whether or not anything was removed, then shows the server's text.
    tableViewInfo_->reloadData();
    showError(text);
}

void ZVUserHomeViewController::deleteImage(const std::shared_ptr<ZVImageModel>& model) {
    // Only the own personal centre deletes, and only given a model.
    if (!myPersonalCenter_ || !model) return;
    // A photo whose id has not arrived has nothing to delete on the server.
    if (!model->eventId()) return;
    const long long photoId = *model->eventId();
    // Only a photo this page shows: a browser left open over a former
    // account's album must not delete it with the new account's token.
    if (std::none_of(arrayAlbumPhoto_.begin(), arrayAlbumPhoto_.end(),
                     [photoId](const auto& p) { return p && p->photoId == photoId; }))
        return;
    // The overlay is hidden by hideAllHUDsForView in both callbacks.
    ui::ProgressHUD::showHUDAddedTo(view(), true);
    std::weak_ptr<ZVUserHomeViewController> weak = self();
    AccountRequestOperator::deletePersonalAlbumPhotoForUid(
        uid_, AccountManager::sharedAccountManager().credentials().token, std::to_string(photoId),
        [weak, photoId] {
            auto page = weak.lock();
            if (!page) return;
            auto& list = page->arrayAlbumPhoto_;
            // Only the first photo with that id is removed. If none is found, for example after a
            // reload, the list is unchanged but the overlay is still hidden.
            auto it = std::find_if(list.begin(), list.end(), [photoId](const auto& photo) {
                return photo && photo->photoId && *photo->photoId == photoId;
            });
            if (it != list.end()) {
                list.erase(it);
                page->tableViewInfo_->reloadData();
            }
            ui::ProgressHUD::hideAllHUDsForView(page->view(), true);
        },
        [weak](const foundation::Error&) {
            if (auto page = weak.lock()) ui::ProgressHUD::hideAllHUDsForView(page->view(), true);
        });
}
