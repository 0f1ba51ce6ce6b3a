#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

class ZVGiftSendModel;

namespace wallettest {

// A URL the media registry answers with a local PNG of the named image, so
// banners and tiles show pictures without the network.
std::string pictureUrl(const std::string& imageName);

// One sent gift as the panel or the history reply gives it.
std::shared_ptr<ZVGiftSendModel> giftSend(long long giftId, long long num,
                                          const std::string& giftName = "玫瑰",
                                          const std::string& nickName = "小鹿");

// A plain dark screen, as the call screen is behind its banners and panel.
class HostScreen : public ui::ViewController {
  public:
    void viewDidLoad() override;
};

}  // namespace wallettest
