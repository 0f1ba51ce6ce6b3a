#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "account/AccountModel.h"

// PLACEHOLDER: the settings subsystem's album photo, kept here until settings/
// exists; only the reply mapping of the album endpoints.
class ZVAlbumPhotoModel {
  public:
    ZVNumberField uid;
    ZVTextField resourceUrl;  // the photo's final URL
    ZVNumberField photoId;
    ZVNumberField createTime;
    ZVTextField resourcePath;  // the local file

    // "uid", "resourceUrl", "photoId", "createTime".
    static std::shared_ptr<ZVAlbumPhotoModel> initWithDictionary(const nlohmann::json& dictionary);
};
