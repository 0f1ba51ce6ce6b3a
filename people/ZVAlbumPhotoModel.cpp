/*
 * Decodes one album photo from a server object. resourcePath is never set here, so a decoded photo
 * has no local file.
 */
#include "people/ZVAlbumPhotoModel.h"

#include <nlohmann/json.hpp>

#include "net/ZVJsonMapper.h"

std::shared_ptr<ZVAlbumPhotoModel> ZVAlbumPhotoModel::initWithDictionary(
    const nlohmann::json& dictionary) {
    auto model = std::make_shared<ZVAlbumPhotoModel>();
    foundation::Value source(dictionary);
    model->uid = ZVJsonMapper::number(source["uid"]);
    model->resourceUrl = ZVJsonMapper::text(source["resourceUrl"]);
    model->photoId = ZVJsonMapper::number(source["photoId"]);
    model->createTime = ZVJsonMapper::number(source["createTime"]);
    return model;
}
