#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

// The picker's look, one shared instance; a getter gives the stored value or
// its default while none is stored.
class QamuAppearanceConfig {
  public:
    static QamuAppearanceConfig& sharedConfig();

    std::string assetSelectedImageName() const;
    void setAssetSelectedImageName(std::string name);
    std::string assetDeselectedImageName() const;
    void setAssetDeselectedImageName(std::string name);
    std::string assetsGroupSelectedImageName() const;
    void setAssetsGroupSelectedImageName(std::string name);
    std::string cameraImageName() const;
    void setCameraImageName(std::string name);
    // Carried in the configuration; the picker's close button shows "small_white_close".
    std::string closeImageName() const;
    void setCloseImageName(std::string name);
    gfx::Color finishSelectionButtonColor() const;
    void setFinishSelectionButtonColor(gfx::Color color);

  private:
    mutable std::mutex mutex_;
    std::optional<std::string> assetSelectedImageName_, assetDeselectedImageName_,
        assetsGroupSelectedImageName_, cameraImageName_, closeImageName_;
    std::optional<gfx::Color> finishSelectionButtonColor_;
};

// The picker's texts are Helvetica (the system font where it is missing).
gfx::Font QamuHelvetica(double size, bool bold = false);
