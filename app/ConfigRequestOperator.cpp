/*
 * Sends the two configuration GET requests through the request executor and maps each reply's
 * "data". One passes the raw JSON on; the other fills a ZVConfigServerModel. Both requests are
 * built by configQuery, so they share the timeout and header settings and differ only in path and
 * mapping.
 */
#include "app/ConfigRequestOperator.h"

#include <nlohmann/json.hpp>

#include "net/ZVReplyEnvelope.h"
#include "net/ZVRequestExecutor.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Value.h"

namespace {

using json = nlohmann::json;

ZVRequestDescription configQuery(std::string path) {
    ZVRequestDescription d(ZVHttpMethod::GET, std::move(path), std::make_shared<ZVParams>());
    d.timeout = 10.0;
    d.deviceHeader = false;
    d.successGuard = true;
    d.accountCheck = false;
    d.transportEvent = true;
    d.wrapTransportError = false;
    return d;
}

// A key that is missing and one that is JSON null both count as absent.
bool present(const foundation::Value& v) {
    return v.exists() && !v.isNull();
}

}  // namespace

// Example: {"recommendCallPeriod": 30, "isBlessingOpen": null} gives a period of 30 and leaves
// both flags at their default of true.
ZVConfigServerModel ZVConfigServerModel::initWithDictionary(const json& data) {
    ZVConfigServerModel model;
    const foundation::Value source(data);
    if (present(source["recommendCallPeriod"]))
        model.recommendCallPeriod = source["recommendCallPeriod"].longLongValue();
    if (present(source["isGroupBlessingOpen"]))
        model.isGroupBlessingOpen = source["isGroupBlessingOpen"].boolValue();
    if (present(source["isBlessingOpen"]))
        model.isBlessingOpen = source["isBlessingOpen"].boolValue();
    return model;
}

void ConfigRequestOperator::getServerControlOpenConfig(std::function<void(const json&)> success,
                                                       Failure failure) {
    // The app's short version string goes into the query string, encoded by ZVUrlComponent.
    const std::string version = foundation::Bundle::main().shortVersionString();
    ZVReplyMapping<json> mapping = [](const json& data, const json&) -> ZVMapped<json> {
        if (data.is_null()) return ZVMapped<json>::nothing();
        return ZVMapped<json>(data);
    };
    ZVRequestExecutor::send<json>(
        configQuery("/api/isServerControlOpen?version=" + ZVUrlComponent(version)),
        std::move(mapping), std::move(success), std::move(failure));
}

void ConfigRequestOperator::getServerConfig(std::function<void(const ZVConfigServerModel&)> success,
                                            Failure failure) {
    ZVReplyMapping<ZVConfigServerModel> mapping = [](const json& data,
                                                     const json&) -> ZVMapped<ZVConfigServerModel> {
        if (data.is_null()) return ZVReplyEnvelope::localError("data is nil");
        return ZVConfigServerModel::initWithDictionary(data);
    };
    ZVRequestExecutor::send<ZVConfigServerModel>(configQuery("/api/clientConfig"),
                                                 std::move(mapping), std::move(success),
                                                 std::move(failure));
}
