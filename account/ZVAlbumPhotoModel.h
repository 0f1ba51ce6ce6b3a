#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "account/AccountModel.h"

// PLACEHOLDER: settings' album photo kept in account/ until settings/ exists; mapping only.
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
