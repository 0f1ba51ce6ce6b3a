/*
 * Helpers for the wallet tests. pictureUrl writes a named image as a PNG into a shared temporary
 * directory and registers that path with the media registry. giftSend builds a gift-send model
 * from its four fields. HostScreen is a view controller that only sets a fixed dark background.
 */
#include "tests/wallet/WalletTestSupport.h"

#include <filesystem>

#include "media/ZorResourceManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "ui/UIColor+Hex.h"
#include "wallet/ZVGiftSendModel.h"

namespace wallettest {

std::string pictureUrl(const std::string& imageName) {
    auto image = gfx::Image::named(imageName);
    // create_directories does nothing if the directory already exists, so repeated calls reuse the
    // same folder and overwrite one file per image name.
    const auto dir = std::filesystem::temp_directory_path() / "zorvel-wallet-pictures";
    std::filesystem::create_directories(dir);
    const auto path = dir / (imageName + ".png");
    // If the image is not found or gives no PNG data, nothing is written, but the path is still
    // passed to the registry below.
    auto png = image ? image->pngData() : std::nullopt;
    if (png)
        foundation::FileManager::writeAtomically(path.string(),
                                                 std::string(png->begin(), png->end()));
    // An empty optional from addResource becomes an empty string, so callers get "" rather than an
    // error.
    return ZorResourceManager::sharedInstance()
        .addResource(path.string(), kZorResourceImage)
        .value_or("");
}

std::shared_ptr<ZVGiftSendModel> giftSend(long long giftId, long long num,
                                          const std::string& giftName,
                                          const std::string& nickName) {
    auto model = std::make_shared<ZVGiftSendModel>();
    model->giftId = giftId;
    model->num = num;
    model->giftName = giftName;
    model->nickName = nickName;
    return model;
}

void HostScreen::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(colorWithHexColorString("3a3f4b", 1));
}

}  // namespace wallettest
