#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"

namespace ui {

class Button;
class ImagePickerController;

inline constexpr const char* kMediaTypeImage = "public.image";
inline constexpr const char* kMediaTypeMovie = "public.movie";

// What was picked: its media type; for a picture the picture as taken and,
// when editing was allowed, the edited one; for a movie the file's path.
struct PickedMediaInfo {
    std::string mediaType;
    gfx::ImagePtr originalImage;
    gfx::ImagePtr editedImage;
    std::string mediaURL;
};

class ImagePickerControllerDelegate {
  public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                    const PickedMediaInfo& info) {}
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker) {}
};

// The system's picture and movie picker. A desktop has no camera: the camera
// source shows nothing to take. The photo library is the files in
// photoLibraryDirectory(): with the media type "public.image" its pictures
// (PNG, JPEG), with "public.movie" its videos (MP4, QuickTime, M4V), each
// shown by its first frame, made off the main thread. A tap on one picks it,
// "取消" cancels. Either way the delegate decides how the picker goes away.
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
    // The library's video files, by name.
    static std::vector<std::filesystem::path> libraryMovies();

    void viewDidLoad() override;
    // What a tap on a picture or on "取消" does.
    void pick(const gfx::ImagePtr& image);
    void pickMovie(const std::filesystem::path& path);
    void cancel();

  private:
    bool offers(const char* mediaType) const;
    void showStills(std::vector<std::pair<std::filesystem::path, std::weak_ptr<Button>>> cells);

    SourceType source_ = SourceType::PhotoLibrary;
    CameraDevice camera_ = CameraDevice::Rear;
    std::vector<std::string> mediaTypes_{kMediaTypeImage};
    bool allowsEditing_ = false;
    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
};

}  // namespace ui
