#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"

namespace ui {

class ImagePickerController;

// What was picked: its media type, the picture as taken and, when editing
// was allowed, the edited one.
struct PickedMediaInfo {
    std::string mediaType;
    gfx::ImagePtr originalImage;
    gfx::ImagePtr editedImage;
};

class ImagePickerControllerDelegate {
  public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                    const PickedMediaInfo& info) {}
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker) {}
};

// The system's picture picker. A desktop has no camera: the camera source
// shows nothing to take. The photo library is the pictures (PNG, JPEG) in
// photoLibraryDirectory(); a tap on one picks it, "取消" cancels. Either
// way the delegate decides how the picker goes away.
class ImagePickerController : public ViewController {
  public:
    enum class SourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
    enum class CameraDevice { Rear = 0, Front = 1 };

    ImagePickerController();

    SourceType sourceType() const { return source_; }
    void setSourceType(SourceType source) { source_ = source; }
    CameraDevice cameraDevice() const { return camera_; }
    void setCameraDevice(CameraDevice device) { camera_ = device; }
    const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
    void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool on) { allowsEditing_ = on; }
    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> d) { delegate_ = std::move(d); }

    // The photo library's folder (av::AssetsLibrary::directory()).
    static std::filesystem::path photoLibraryDirectory();
    // The library's pictures, by name.
    static std::vector<std::filesystem::path> libraryPictures();

    void viewDidLoad() override;
    // What a tap on a picture or on "取消" does.
    void pick(const gfx::ImagePtr& image);
    void cancel();

  private:
    SourceType source_ = SourceType::PhotoLibrary;
    CameraDevice camera_ = CameraDevice::Rear;
    std::vector<std::string> mediaTypes_{"public.image"};
    bool allowsEditing_ = false;
    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
};

}  // namespace ui
