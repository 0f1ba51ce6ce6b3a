/*
 * Builds a request's signed dictionary: the own entries are required, the optional ones are
 * dropped when null, and then the common keys and the signature are added.
 */
#include "net/ZVRequestParams.h"

#include "net/ZVParamHelp.h"

void ZVRequestParams::build(std::initializer_list<Entry> own, const std::string& version) {
    build(own, {}, version);
}

void ZVRequestParams::build(std::initializer_list<Entry> own, std::initializer_list<Entry> optional,
                            const std::string& version) {
    auto dic = std::make_shared<ZVParams>();
    for (const auto& [key, value] : own) {
        // Returns before signing, so dic_ keeps whatever it held before, which is none for a
        // freshly made set.
        if (value.isNull()) return;
        (*dic)[key] = value;
    }
    for (const auto& [key, value] : optional)
        if (!value.isNull()) (*dic)[key] = value;
    ZVParamHelp::addCommonParamsAndSign(*dic, version);
    dic_ = std::move(dic);
}
