#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

// The key-to-field rule of the messaging records built from server JSON: a
// present key of the field's kind fills the field, a JSON null empties it, a
// value of another kind (a number for a text, a text for a number) is
// ignored and the field keeps its value, a missing key changes nothing.
// Numbers include booleans (as 1 and 0); floating numbers are truncated.
namespace zvrecord {

std::optional<long long> numberOf(const nlohmann::json& value);

void readText(const nlohmann::json& object, const char* key, std::optional<std::string>& field);
void readNumber(const nlohmann::json& object, const char* key, std::optional<long long>& field);
// A flag field cannot be empty: null and other kinds leave it as it is.
void readFlag(const nlohmann::json& object, const char* key, bool& field);

}  // namespace zvrecord
