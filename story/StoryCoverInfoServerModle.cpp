/*
 * Builds a cover-info record from one JSON list entry. Small helpers read each known key and
 * change a field only when that key is present. A JSON null clears the field, a value of the right
 * kind fills it, and any other kind leaves the field as it was.
 */
#include "story/StoryCoverInfoServerModle.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Value.h"

namespace {

using json = nlohmann::json;

// Returns a pointer into the entry rather than a copy. A non-object entry, such as an array or
// null, has no members, so every field of the record stays empty.
const json* member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A present string sets the field and a null resets it. A number or any other kind is ignored, so
// the field keeps its earlier value.
void text(const json& object, const char* key, std::optional<std::string>& field) {
    if (const json* v = member(object, key)) {
        if (v->is_null()) field.reset();
        if (v->is_string()) field = v->get<std::string>();
    }
}

void number(const json& object, const char* key, std::optional<long long>& field) {
    if (const json* v = member(object, key)) {
        if (v->is_null()) field.reset();
        if (v->is_number_integer()) field = v->get<long long>();
        // Floating-point JSON numbers are accepted too, converted by foundation::longLongValue, so
        // a time sent as a double still fills the field.
        if (v->is_number_float()) field = foundation::longLongValue(v->get<double>());
    }
}

}  // namespace

std::shared_ptr<StoryCoverInfoServerModle> StoryCoverInfoServerModle::initWithDictionary(
    const json& d) {
    auto m = std::make_shared<StoryCoverInfoServerModle>();
    // The server's "id" and "description" keys land in sid and sdescription; the other keys match
    // their field names.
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
