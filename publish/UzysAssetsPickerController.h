#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"

class UzysAssetsPickerControllerDelegate {
  public:
    virtual ~UzysAssetsPickerControllerDelegate() = default;
    // A finished photo set: the photos' files, title, price and cover file.
    virtual void didFinishEditAlbumPhoto(const std::vector<std::string>& photoPaths,
                                         const std::string& title, std::optional<long long> price,
                                         const std::string& coverPath) {}
};

// PLACEHOLDER: the media picker: its title, mode, limits and delegate only; no library listing,
// selection or photo-set screen.
class UzysAssetsPickerController : public ZVBaseViewController {
  public:
    // Mode 1: photos for a photo-set post.
    explicit UzysAssetsPickerController(int pickerMode) : mode_(pickerMode) { setTitle("发套图"); }
    int pickerMode() const { return mode_; }
    long maximumNumberOfSelectionPhoto() const { return maxPhotos_; }
    void setMaximumNumberOfSelectionPhoto(long n) { maxPhotos_ = n; }
    long maximumNumberOfSelectionVideo() const { return maxVideos_; }
    void setMaximumNumberOfSelectionVideo(long n) { maxVideos_ = n; }
    std::shared_ptr<UzysAssetsPickerControllerDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<UzysAssetsPickerControllerDelegate> d) {
        delegate_ = std::move(d);
    }

  private:
    int mode_ = 0;
    long maxPhotos_ = 0;
    long maxVideos_ = 0;
    std::weak_ptr<UzysAssetsPickerControllerDelegate> delegate_;
};
