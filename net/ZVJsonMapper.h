#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

// The declarative key-to-field mapping of records built from replies: a
// missing or null member leaves its field absent, a member of the wrong kind
// is converted by the platform's rules where that makes sense (a numeric text
// for a number, a number for a text) and left absent otherwise.
namespace ZVJsonMapper {

std::optional<long long> number(const foundation::Value& value);
std::optional<double> floating(const foundation::Value& value);
std::optional<std::string> text(const foundation::Value& value);
// Truth value: a non-zero number, or a text the platform reads as true.
std::optional<bool> boolean(const foundation::Value& value);

}  // namespace ZVJsonMapper
