#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/KeyedArchive.h"

// Field helpers shared by the story records: reply members by the platform's
// conversion rules, archive keys that are absent when the field is, and the
// defaults of the JSON the server reads.
namespace storyfields {

using Number = std::optional<long long>;
using Text = std::optional<std::string>;

Number number(const nlohmann::json& object, std::string_view key);
Text text(const nlohmann::json& object, std::string_view key);

void encode(foundation::ArchiveObject& coder, std::string_view key, const Number& value);
void encode(foundation::ArchiveObject& coder, std::string_view key, const Text& value);
// A path kept relative to the documents directory.
void encodePath(foundation::ArchiveObject& coder, std::string_view key, const Text& value);
Number decodeNumber(const foundation::ArchiveObject& coder, std::string_view key);
Text decodeText(const foundation::ArchiveObject& coder, std::string_view key);
Text decodePath(const foundation::ArchiveObject& coder, std::string_view key);

inline std::string orEmpty(const Text& value) {
    return value.value_or(std::string());
}
inline long long orZero(const Number& value) {
    return value.value_or(0);
}

// Indented JSON text in UTF-8; a text that is not valid UTF-8 is repaired,
// never thrown over.
std::string prettyJson(const nlohmann::ordered_json& value);

// The key an archived list keeps its elements under, inside its owner's entry.
inline constexpr std::string_view kListKey = "NS.objects";

}  // namespace storyfields
