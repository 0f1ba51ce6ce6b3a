/*
 * Implements the storyfields helpers. They read reply members through ZVJsonMapper, write archive
 * keys only for present values, and convert stored paths between relative and full form.
 */
#include "story/StoryRecordFields.h"

#include "app/ZVDirectoryManager.h"
#include "net/ZVJsonMapper.h"
#include "platform/foundation/Value.h"

namespace storyfields {

Number number(const nlohmann::json& object, std::string_view key) {
    return ZVJsonMapper::number(foundation::Value(object)[key]);
}

Text text(const nlohmann::json& object, std::string_view key) {
    return ZVJsonMapper::text(foundation::Value(object)[key]);
}

void encode(foundation::ArchiveObject& coder, std::string_view key, const Number& value) {
    // An empty optional writes no key, so decodeNumber later returns empty for it.
    if (value) coder.encodeInt64(*value, key);
}

void encode(foundation::ArchiveObject& coder, std::string_view key, const Text& value) {
    if (value) coder.encodeString(*value, key);
}

void encodePath(foundation::ArchiveObject& coder, std::string_view key, const Text& value) {
    if (!value) return;
    // A path that relatedPath cannot express is stored as an empty string, and decodePath returns
    // that unchanged.
    coder.encodeString(ZVDirectoryManager::relatedPath(value).value_or(std::string()), key);
}

Number decodeNumber(const foundation::ArchiveObject& coder, std::string_view key) {
    // The presence check is what tells a missing key apart from a stored 0.
    if (!coder.containsValueForKey(key)) return std::nullopt;
    return coder.decodeInt64ForKey(key);
}

Text decodeText(const foundation::ArchiveObject& coder, std::string_view key) {
    return coder.decodeStringForKey(key);
}

Text decodePath(const foundation::ArchiveObject& coder, std::string_view key) {
    Text stored = coder.decodeStringForKey(key);
    if (!stored || stored->empty()) return stored;
    return ZVDirectoryManager::fullPath(stored);
}

std::string prettyJson(const nlohmann::ordered_json& value) {
    // Uses a two-space indent and leaves non-ASCII characters as they are.
    return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace storyfields
