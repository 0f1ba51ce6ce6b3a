#include "paid/GoodsRequestParams.h"

#include "paid/ZVGoodsModel.h"

PublishGoodsRequestParams::PublishGoodsRequestParams(const ZVGoodsModel* goods, ZVParamValue uid,
                                                     ZVParamValue token) {
    if (!goods || uid.isNull() || token.isNull()) return;
    fill({{"uid", uid}, {"token", token}, {"goodsJson", goods->getPublishJson()}});
}

BuyGoodsRequestParams::BuyGoodsRequestParams(ZVParamValue goodsId, ZVParamValue uid,
                                             ZVParamValue token) {
    if (goodsId.isNull() || uid.isNull() || token.isNull()) return;
    fill({{"goodsId", goodsId}, {"uid", uid}, {"token", token}});
}

GetGoodsInfoContentRequestParams::GetGoodsInfoContentRequestParams(ZVParamValue uid,
                                                                   ZVParamValue token) {
    if (uid.isNull() || token.isNull()) return;
    fill({{"uid", uid}, {"token", token}});
}
