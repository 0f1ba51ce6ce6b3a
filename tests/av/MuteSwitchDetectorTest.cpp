/*
 * Checks the shared mute-switch detector, which reports the "ringer_silent" setting read from its
 * environment variable. Each detectMuteSwitch call yields exactly one delegate answer, never
 * during the call itself, only once the time loop runs. Clearing the delegate before that drops
 * the pending answer. Listener records the answers in order. Because the detector is a
 * process-wide shared instance, the fixture's destructor detaches the delegate and removes the
 * variable.
 */
#include "platform/av/MuteSwitchDetector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/foundation/Settings.h"
#include "tests/support/TestEnvironment.h"

namespace {

struct Listener : av::MuteSwitchDetectorDelegate {
    std::vector<bool> answers;
    void isMuted(bool muted) override { answers.push_back(muted); }
};

class MuteSwitchDetectorTest : public zvtest::PlatformTest {
  protected:
    // Without this cleanup, the delegate and the variable would carry over into later tests that
    // use the same shared detector.
    ~MuteSwitchDetectorTest() override {
        detector.setDelegate({});
        unsetenv(variable.c_str());
    }
    av::MuteSwitchDetector& detector = av::MuteSwitchDetector::sharedInstance();
    // The variable name comes from Settings, so the test stays in step with however Settings names
    // it.
    const std::string variable = foundation::Settings::environmentName("ringer_silent");
};

TEST_F(MuteSwitchDetectorTest, OneAnswerPerRequestOnALaterTurnFromTheSetting) {
    auto listener = std::make_shared<Listener>();
    detector.setDelegate(listener);
    // Both "1" and "true" count as muted, and "0" does not.
    for (auto [value, muted] : {std::pair{"0", false}, {"1", true}, {"true", true}}) {
        setenv(variable.c_str(), value, 1);
        listener->answers.clear();
        detector.detectMuteSwitch();
        detector.detectMuteSwitch();
        // Both requests are still pending at this point, because answers come only on a later turn
        // of the loop.
        EXPECT_TRUE(listener->answers.empty()) << value;
        time.runUntilIdle();
        EXPECT_EQ(listener->answers, std::vector<bool>(2, muted)) << value;
    }
    // A delegate cleared before the answer hears nothing.
    listener->answers.clear();
    detector.detectMuteSwitch();
    detector.setDelegate({});
    time.runUntilIdle();
    EXPECT_TRUE(listener->answers.empty());
}

}  // namespace
