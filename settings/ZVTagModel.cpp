/*
 * Builds a tag model from a JSON object by reading three keys through the mapper; tagType stays 0
 * until setTagType.
 */
#include "settings/ZVTagModel.h"

#include <nlohmann/json.hpp>

#include "net/ZVJsonMapper.h"

std::shared_ptr<ZVTagModel> ZVTagModel::initWithDictionary(const nlohmann::json& dictionary) {
    auto model = std::make_shared<ZVTagModel>();
    foundation::Value source(dictionary);
    model->tag = ZVJsonMapper::text(source["tag"]);
    model->color = ZVJsonMapper::text(source["color"]);
    model->isSelected = ZVJsonMapper::number(source["isSelected"]);
    return model;
}
