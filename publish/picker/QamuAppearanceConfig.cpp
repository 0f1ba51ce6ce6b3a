/*
 * Stores the picker's image names and finish-button colour in one process-wide instance, each in
 * an optional that stays empty until its setter is called. Every getter and setter goes through
 * the two helpers below under the one mutex, so a getter returns a copy of the stored value, or
 * its built-in default while nothing is stored.
 */
#include "publish/picker/QamuAppearanceConfig.h"

namespace {

template <class T>
T valueOr(std::mutex& mutex, const std::optional<T>& stored, T fallback) {
    // The lock makes reading the optional and copying its value one step, so a setter running on
    // another thread cannot change the value halfway through the copy.
    std::lock_guard lock(mutex);
    // The fallback is used only while the slot is empty; once a setter has run, the stored value
    // wins even when it equals the default.
    return stored ? *stored : std::move(fallback);
}

template <class T>
void store(std::mutex& mutex, std::optional<T>& slot, T value) {
    std::lock_guard lock(mutex);
    slot = std::move(value);
}

}  // namespace

QamuAppearanceConfig& QamuAppearanceConfig::sharedConfig() {
    // A function-local static is built once, on first call, and the language makes that first
    // build thread-safe. Every caller gets this same object.
    static QamuAppearanceConfig config;
    return config;
}

std::string QamuAppearanceConfig::assetSelectedImageName() const {
    return valueOr<std::string>(mutex_, assetSelectedImageName_, "pic_selected");
}
void QamuAppearanceConfig::setAssetSelectedImageName(std::string name) {
    store(mutex_, assetSelectedImageName_, std::move(name));
}
std::string QamuAppearanceConfig::assetDeselectedImageName() const {
    return valueOr<std::string>(mutex_, assetDeselectedImageName_, "pic_select");
}
void QamuAppearanceConfig::setAssetDeselectedImageName(std::string name) {
    store(mutex_, assetDeselectedImageName_, std::move(name));
}
std::string QamuAppearanceConfig::assetsGroupSelectedImageName() const {
    return valueOr<std::string>(mutex_, assetsGroupSelectedImageName_, "qamuAP_ico_checkMark");
}
void QamuAppearanceConfig::setAssetsGroupSelectedImageName(std::string name) {
    store(mutex_, assetsGroupSelectedImageName_, std::move(name));
}
std::string QamuAppearanceConfig::cameraImageName() const {
    return valueOr<std::string>(mutex_, cameraImageName_, "qamuAP_ico_upload_camera");
}
void QamuAppearanceConfig::setCameraImageName(std::string name) {
    store(mutex_, cameraImageName_, std::move(name));
}
std::string QamuAppearanceConfig::closeImageName() const {
    return valueOr<std::string>(mutex_, closeImageName_, "qamuAP_navi_icon_close");
}
void QamuAppearanceConfig::setCloseImageName(std::string name) {
    store(mutex_, closeImageName_, std::move(name));
}
gfx::Color QamuAppearanceConfig::finishSelectionButtonColor() const {
    return valueOr(mutex_, finishSelectionButtonColor_, gfx::Color::red());
}
void QamuAppearanceConfig::setFinishSelectionButtonColor(gfx::Color color) {
    store(mutex_, finishSelectionButtonColor_, color);
}

gfx::Font QamuHelvetica(double size, bool bold) {
    // Font::withName gives an optional. When the platform has no Helvetica face of that weight,
    // the system font of the same size and weight is used.
    return gfx::Font::withName(bold ? "Helvetica-Bold" : "Helvetica", size)
        .value_or(bold ? gfx::Font::boldSystemFont(size) : gfx::Font::systemFont(size));
}
