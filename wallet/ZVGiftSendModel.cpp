/*
 * Fills a sent-gift record from one element of the send-history reply's list, reading each field
 * through ZVJsonMapper by key; the server's "giftImgUrl" lands in imgUrl, and toNickName is left
 * untouched.
 */
#include "wallet/ZVGiftSendModel.h"

#include <nlohmann/json.hpp>

#include "net/ZVJsonMapper.h"

std::shared_ptr<ZVGiftSendModel> ZVGiftSendModel::initWithDictionary(
    const nlohmann::json& dictionary) {
    auto model = std::make_shared<ZVGiftSendModel>();
    foundation::Value source(dictionary);
    model->giftId = ZVJsonMapper::number(source["giftId"]);
    model->giftName = ZVJsonMapper::text(source["giftName"]);
    model->imgUrl = ZVJsonMapper::text(source["giftImgUrl"]);
    model->num = ZVJsonMapper::number(source["num"]);
    model->uid = ZVJsonMapper::number(source["uid"]);
    model->avatarUrl = ZVJsonMapper::text(source["avatarUrl"]);
    model->nickName = ZVJsonMapper::text(source["nickName"]);
    model->createTime = ZVJsonMapper::number(source["createTime"]);
    return model;
}
