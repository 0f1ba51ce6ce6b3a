#include "feed/ZVPostModel.h"

#include <nlohmann/json.hpp>

std::shared_ptr<ZVPostModel> ZVPostModel::initWithDictionary(const nlohmann::json& dictionary) {
    auto model = std::make_shared<ZVPostModel>();
    model->dictionary = std::make_shared<const nlohmann::json>(dictionary);
    return model;
}
