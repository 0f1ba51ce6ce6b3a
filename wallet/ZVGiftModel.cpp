/*
 * Fills a gift from one JSON object of the gift list reply, reading each field through
 * ZVJsonMapper by its key; the server's "id" and "description" keys land in giftId and giftDesc.
 */
#include "wallet/ZVGiftModel.h"

#include <nlohmann/json.hpp>

#include "net/ZVJsonMapper.h"

std::shared_ptr<ZVGiftModel> ZVGiftModel::initWithDictionary(const nlohmann::json& dictionary) {
    auto model = std::make_shared<ZVGiftModel>();
    foundation::Value source(dictionary);
    model->giftId = ZVJsonMapper::number(source["id"]);
    model->name = ZVJsonMapper::text(source["name"]);
    model->giftDesc = ZVJsonMapper::text(source["description"]);
    model->imgUrl = ZVJsonMapper::text(source["imgUrl"]);
    model->price = ZVJsonMapper::number(source["price"]);
    model->unit = ZVJsonMapper::number(source["unit"]);
    return model;
}
