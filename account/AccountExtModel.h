#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

// PLACEHOLDER: the people subsystem's extended public record of a user, kept
// here until people/ exists; holds the reply members raw, unread by the account
// code.
class AccountExtModel {
  public:
    // Each member as the reply gives it; none when absent.
    std::shared_ptr<const nlohmann::json> lastPost;
    std::shared_ptr<const nlohmann::json> membershipInfo;
    std::shared_ptr<const nlohmann::json> recentlyMemberships;
    std::shared_ptr<const nlohmann::json> membershipCardsCount;
    std::shared_ptr<const nlohmann::json> membershipsCount;
    std::shared_ptr<const nlohmann::json> relationship;

    // From the whole "data" of a profile query; always gives a record.
    static std::shared_ptr<AccountExtModel> initWithDictionary(const nlohmann::json& dictionary);
};
