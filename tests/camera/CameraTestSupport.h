#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/ZVDirectoryManager.h"
#include "camera/ZVRemix.h"
#include "camera/ZVRemixItem.h"
#include "camera/ZVRemixManager.h"
#include "platform/av/MediaTime.h"
#include "tests/support/TestEnvironment.h"

namespace camtest {

inline av::MediaTime at(std::int64_t value, std::int32_t timescale = 600) {
    return av::MediaTime::make(value, timescale);
}
inline av::MediaTime seconds(double s, std::int32_t timescale = 600) {
    return av::MediaTime::fromSeconds(s, timescale);
}

// An item placed at `start` whose range is (0, duration), without any file.
template <class T>
std::shared_ptr<T> placed(av::MediaTime start, av::MediaTime duration) {
    auto item = std::make_shared<T>();
    item->setStartTimeInTimeline(start);
    item->setTimeRange(av::TimeRange::make(av::MediaTime::zero(), duration));
    return item;
}

// Resources of the test's own making in place of the app's, for the
// lifetime of the object: remix.bundle folders with the configuration text
// given, and the "normal" presets every remix starts with.
class TestBundle {
  public:
    TestBundle();
    ~TestBundle();
    // remix.bundle/<type>/<id>/config.json; returns the folder.
    std::filesystem::path add(int type, const std::string& id, const std::string& configJson);
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::optional<std::string> previous_;
};

// A fresh home, manual time, a fresh draft store, and a signed-in user whose
// id the test may change.
class RemixTest : public zvtest::PlatformTest {
  protected:
    RemixTest();
    ~RemixTest() override;

    void signIn(std::optional<std::int64_t> uid) { uid_ = uid; }
    std::string remixDirectory() const;  // Data/Remix/<uid>/
    ZVRemixManager& store() { return ZVRemixManager::sharedInstance(); }
    // What the store holds now.
    long long storedDraftCount();
    std::shared_ptr<ZVRemix> storedDraft(long long draftId);
    // A saved remix with clips of the given seconds (no files), one voice each.
    std::shared_ptr<ZVRemix> remixWithClips(std::initializer_list<double> clipSeconds);

  private:
    std::optional<std::int64_t> uid_ = 7;
};

}  // namespace camtest
