/*
 * Builds the signed parameter sets of the goods requests through ZVRequestParams::build at version
 * "1.0". A null uid, token, goods id or publish JSON leaves the set with no dictionary.
 */
#include "paid/GoodsRequestParams.h"

#include "paid/ZVGoodsModel.h"

PublishGoodsRequestParams::PublishGoodsRequestParams(const ZVGoodsModel* goods, ZVParamValue uid,
                                                     ZVParamValue token) {
    // A null model returns before build, so the result is the same as a missing argument: no
    // dictionary.
    if (!goods) return;
    build({{"uid", uid}, {"token", token}, {"goodsJson", goods->getPublishJson()}}, "1.0");
}

BuyGoodsRequestParams::BuyGoodsRequestParams(ZVParamValue goodsId, ZVParamValue uid,
                                             ZVParamValue token) {
    build({{"goodsId", goodsId}, {"uid", uid}, {"token", token}}, "1.0");
}

GetGoodsInfoContentRequestParams::GetGoodsInfoContentRequestParams(ZVParamValue uid,
                                                                   ZVParamValue token) {
    build({{"uid", uid}, {"token", token}}, "1.0");
}
