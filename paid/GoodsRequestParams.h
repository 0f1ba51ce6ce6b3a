#pragma once

#include "net/ZVRequestParams.h"

class ZVGoodsModel;

// Signed parameter sets of the goods requests.

class PublishGoodsRequestParams : public ZVRequestParams {
  public:
    // "goodsJson" is the model's publish JSON.
    PublishGoodsRequestParams(const ZVGoodsModel* goods, ZVParamValue uid, ZVParamValue token);
};

class BuyGoodsRequestParams : public ZVRequestParams {
  public:
    BuyGoodsRequestParams(ZVParamValue goodsId, ZVParamValue uid, ZVParamValue token);
};

class GetGoodsInfoContentRequestParams : public ZVRequestParams {
  public:
    GetGoodsInfoContentRequestParams(ZVParamValue uid, ZVParamValue token);
};
