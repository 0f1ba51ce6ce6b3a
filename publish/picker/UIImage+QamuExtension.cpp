/*
 * Finds the picker's images, preferring an application image of the same name over the copy in the
 * picker's bundle folder, and reads its texts from the picker's string table.
 */
#include "publish/picker/UIImage+QamuExtension.h"

#include "platform/foundation/Bundle.h"

gfx::ImagePtr Qamu_imageNamed(const std::string& name) {
    if (foundation::Bundle::main().imageNamed(name)) return gfx::Image::named(name);
    return gfx::Image::named(std::string(kQamuAssetPickerBundle) + "/" + name);
}

std::string QamuLocalizedString(const std::string& key) {
    return foundation::Bundle::main().localizedString(key, kQamuAssetsPickerStringTable);
}
