#pragma once

#include <string>

// The short result banner at the top of the screen (type 1 error, type 2
// success), for the views here that report a result.
void showTopMessage(const std::string& text, long type);
