#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

// PLACEHOLDER: people's extended user record kept in account/; holds the reply members raw.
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
