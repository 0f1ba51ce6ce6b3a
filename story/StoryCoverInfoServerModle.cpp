#include "story/StoryCoverInfoServerModle.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

using json = nlohmann::json;

const json* member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

void text(const json& object, const char* key, std::optional<std::string>& field) {
    if (const json* v = member(object, key)) {
        if (v->is_null()) field.reset();
        if (v->is_string()) field = v->get<std::string>();
    }
}

// A number the integer cannot hold (1e300, 2^64 - 1) is no id or time at all:
// it leaves the field empty rather than wrapping to another value.
std::optional<long long> integerOf(const json& v) {
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (v.is_number_unsigned()) {
        const auto n = v.get<unsigned long long>();
        if (n > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            return std::nullopt;
        return static_cast<long long>(n);
    }
    if (v.is_number_integer()) return v.get<long long>();
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < -kLimit || d >= kLimit) return std::nullopt;
    return static_cast<long long>(d);
}

void number(const json& object, const char* key, std::optional<long long>& field) {
    if (const json* v = member(object, key)) {
        if (v->is_null()) field.reset();
        if (v->is_number()) field = integerOf(*v);
    }
}

}  // namespace

std::shared_ptr<StoryCoverInfoServerModle> StoryCoverInfoServerModle::initWithDictionary(
    const json& d) {
    auto m = std::make_shared<StoryCoverInfoServerModle>();
    number(d, "id", m->sid);
    number(d, "rootId", m->rootId);
    number(d, "parentId", m->parentId);
    number(d, "uid", m->uid);
    text(d, "title", m->title);
    text(d, "avatarUrl", m->avatarUrl);
    text(d, "nickName", m->nickName);
    text(d, "description", m->sdescription);
    text(d, "coverUrl", m->coverUrl);
    text(d, "resourceUrl", m->resourceUrl);
    number(d, "type", m->type);
    number(d, "status", m->status);
    number(d, "createTime", m->createTime);
    number(d, "lastUpdateTime", m->lastUpdateTime);
    return m;
}
