#pragma once

#include "net/ZVParams.h"
#include "paid/PaidRequestParams.h"

class ZVGoodsModel;

// Signed parameter sets of the goods requests.

class PublishGoodsRequestParams : public PaidRequestParams {
  public:
    // "goodsJson" is the model's publish JSON.
    PublishGoodsRequestParams(const ZVGoodsModel* goods, ZVParamValue uid, ZVParamValue token);
};

class BuyGoodsRequestParams : public PaidRequestParams {
  public:
    BuyGoodsRequestParams(ZVParamValue goodsId, ZVParamValue uid, ZVParamValue token);
};

class GetGoodsInfoContentRequestParams : public PaidRequestParams {
  public:
    GetGoodsInfoContentRequestParams(ZVParamValue uid, ZVParamValue token);
};
