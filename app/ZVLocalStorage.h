#pragma once

// One-time-tip flags and the test-environment switch in the user defaults.
// An absent key reads NO; every write is forced to storage at once.
class ZVLocalStorage {
  public:
    static bool isHiddenPublishTip();
    static void hiddenPublishTip();
    static bool isHiddenPreCallTip();
    static void hiddenPreCallTip();
    static bool isHiddenNewYearTip();
    static void hiddenNewYearTip();
    static bool isHiddenFirstCallTip();
    static void hiddenFirstCallTip();
    static bool isHiddenRemixEditTitleTip();
    static void hiddenRemixEditTitleTip();
    static void resetRemixEditTitleTip();
    static bool isHiddenRemixEditResourceTip();
    static void hiddenRemixEditResourceTip();
    static void resetRemixEditResourceTip();
    static bool isHiddenNewUserGuide();
    static void hiddenNewUserGuide();
    static void resetNewUserGuide();
    static bool isDebugEnv();
    static void setDebugEnv(bool debug);
};
