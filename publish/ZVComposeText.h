#pragma once

#include <cstddef>
#include <string>

namespace ui {
class TextView;
}

// The composing screens' text rules, counted in UTF-16 units as the platform counts.

// A replacement of exactly "\n" ends editing and inserts nothing; anything else may go in.
bool composeTextShouldChange(ui::TextView& textView, const std::string& replacement);
// Cuts the text to its first `limit` units (never splitting a character) and returns the
// counter "length/limit".
std::string composeTextCutToLimit(ui::TextView& textView, std::size_t limit);
