/*
 * Fills a wealth model from a JSON reply, reading "mq", "sq" and "historyGotSq" through the JSON
 * mapper into its three number fields.
 */
#include "wallet/ZVWealthModel.h"

#include <nlohmann/json.hpp>

#include "net/ZVJsonMapper.h"

std::shared_ptr<ZVWealthModel> ZVWealthModel::initWithDictionary(const nlohmann::json& dictionary) {
    auto model = std::make_shared<ZVWealthModel>();
    foundation::Value source(dictionary);
    model->mibble = ZVJsonMapper::number(source["mq"]);
    model->sprock = ZVJsonMapper::number(source["sq"]);
    model->histroySprock = ZVJsonMapper::number(source["historyGotSq"]);
    return model;
}
