#pragma once

#include <string>

#include "platform/graphics/Image.h"

// The picker's folder of named images.
inline constexpr const char* kQamuAssetPickerBundle = "QamuAssetPickerController.bundle";
// The picker's string table.
inline constexpr const char* kQamuAssetsPickerStringTable = "QamuAssetsPickerController";

// The application image of the name; without one, the same name inside the
// picker's bundle ("QamuAssetPickerController.bundle/<name>").
gfx::ImagePtr Qamu_imageNamed(const std::string& name);

// A text of the picker's string table; the key itself without an entry.
std::string QamuLocalizedString(const std::string& key);
