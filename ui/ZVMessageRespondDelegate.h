#pragma once

#include <cstdint>
#include <memory>
#include <string>

class ZVMessage;

// The owner of a screen that plays a received message (the image browser, the
// call screen): told the reply typed and the likes given.
class ZVMessageRespondDelegate {
  public:
    virtual ~ZVMessageRespondDelegate() = default;
    virtual void onViewRespondText(const std::string& text,
                                   const std::shared_ptr<ZVMessage>& message) = 0;
    virtual void onViewClickLikeForMessage(const std::shared_ptr<ZVMessage>& message,
                                           std::int64_t likeCount) = 0;
};
