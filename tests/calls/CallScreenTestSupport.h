#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "app/ZVExtensionCenter.h"
#include "calls/ZVCallViewController.h"
#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageManager.h"
#include "platform/av/SystemSound.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Toast.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/ApiServerTest.h"
#include "tests/support/MediaFixtures.h"
#include "tests/ui/ViewsTestSupport.h"

namespace zvtest {

// A sensor that tests hold to the ear and take away.
struct HandSensor : ui::ProximitySensor {
    bool near = false;
    bool isNear() const override { return near; }
};

// The owner of the call: notes the replies and likes it was told.
struct CallOwner : ZVMessageRespondDelegate {
    std::vector<std::string> texts;
    std::vector<std::int64_t> likes;
    void onViewRespondText(const std::string& text, const std::shared_ptr<ZVMessage>&) override {
        texts.push_back(text);
    }
    void onViewClickLikeForMessage(const std::shared_ptr<ZVMessage>&, std::int64_t n) override {
        likes.push_back(n);
    }
};

// Counts the ends of calls the messaging core announces.
struct CallFinishes : ZVMessageManagerDelegate {
    int count = 0;
    void onMessageCallFinish(const std::shared_ptr<ZVMessage>&) override { ++count; }
};

// A white host screen with a signed-in user (uid 7, token "tok"), the gift
// history answered by the fixture server and fresh analytics, sounds and
// sensor. The call screen is presented on the host.
class CallScreenTest : public ApiServerTest {
  public:
    enum class Media { Wav, Aac, UpperAac, VideoFile, VideoUrl };

  protected:
    NamedImages images;
    std::shared_ptr<PlainScreen> host = std::make_shared<PlainScreen>();
    ui::testing::TestWindow window{host};
    std::shared_ptr<CallOwner> owner = std::make_shared<CallOwner>();
    std::shared_ptr<CallFinishes> finishes = std::make_shared<CallFinishes>();
    std::shared_ptr<HandSensor> sensor;

    CallScreenTest();
    ~CallScreenTest() override;

    struct MessageSpec {
        Media media = Media::Wav;
        bool event = true;  // a voice or video event; else a plain message with a voice
        bool own = false;
        bool stranger = false;
        bool read = false;
        double seconds = 1.0;
    };
    std::shared_ptr<ZVMessage> makeMessage(const MessageSpec& spec);
    std::shared_ptr<ZVCallViewController> present(const std::shared_ptr<ZVMessage>& message,
                                                  bool isCallIn);
    // Advances in small steps until the call is in the state (at most `limit` s).
    bool advanceUntilState(ZVCallViewController& call, unsigned state, double limit = 5);
    void installSensor();
    // An avatar picture on the fixture server; its URL.
    std::string serveAvatar();
    void shoot(const std::string& name);

    // Names of the shown elements among those that states show and hide.
    static std::set<std::string> shownElements(const ZVCallViewController& call);
    static std::vector<std::string> eventIds();
    std::vector<FixtureRequest> giftRequests() const {
        return server.requests("/giftDonation/list");
    }

    std::string videoPath;
};

}  // namespace zvtest
