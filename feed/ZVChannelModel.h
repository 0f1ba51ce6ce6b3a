#pragma once

#include <optional>

// PLACEHOLDER: the channel record; only its id.
class ZVChannelModel {
  public:
    using Number = std::optional<long long>;
    Number channelId;
};
