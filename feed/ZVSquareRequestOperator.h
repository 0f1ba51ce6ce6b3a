#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/ZVRequestExecutor.h"

class ZVSquareModel;

// Pages of posts for the square categories and the featured lists. Every
// success is one page; status 0 without "data" fails with the list's "没有更多信息"
// text and code -2, so callers can tell an exhausted list from a fault. The
// context is sent only when it is not empty. Callbacks on the main queue.
class ZVSquareRequestOperator {
  public:
    using Number = std::optional<long long>;
    using Text = std::optional<std::string>;
    using Page = std::function<void(std::shared_ptr<ZVSquareModel>)>;

    // "/square/<category>/posts", unsigned.
    static void getSquareListByCategory(long long category, long long size, Text context,
                                        Page success, ZVFailure failure);
    // "/post/choicePosts", unsigned.
    static void getChoiceListByPostType(unsigned long long type, Number uid, Number otherUid,
                                        long long size, Text context, Page success,
                                        ZVFailure failure);
    // "/post/unlockedPosts", signed with the given token.
    static void getUnLockedChoiceListByPostType(unsigned long long type, Number uid, Text token,
                                                Number otherUid, long long size, Text context,
                                                Page success, ZVFailure failure);
};
