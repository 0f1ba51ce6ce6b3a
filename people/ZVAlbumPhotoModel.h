#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "account/AccountModel.h"

// One photo of a user's personal album. Photos added on the device carry
// their local file until the next server load replaces the list.
class ZVAlbumPhotoModel {
  public:
    ZVNumberField uid;
    ZVTextField resourceUrl;  // the photo's final URL
    ZVNumberField photoId;    // none until the server has stored the photo
    ZVNumberField createTime;
    ZVTextField resourcePath;  // the local file; none for server photos

    // "uid", "resourceUrl", "photoId", "createTime".
    static std::shared_ptr<ZVAlbumPhotoModel> initWithDictionary(const nlohmann::json& dictionary);
};
