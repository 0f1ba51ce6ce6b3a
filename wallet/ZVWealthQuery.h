#pragma once

#include <functional>
#include <memory>

class ZVWealthModel;

// Asks for the signed-in user's balances; `apply` runs on the main queue
// with the answer, and only while that user is still the one signed in. A
// failed query calls nothing: the caller keeps what it shows.
void queryMyWealth(std::function<void(const ZVWealthModel&)> apply);
