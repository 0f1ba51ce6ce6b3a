/*
 * Implements the camera tests' helpers. TestBundle makes a throwaway resource folder, points
 * ZORVEL_RESOURCES at it for its own lifetime, and seeds "normal" entries for types 2 and 3.
 * RemixTest routes the directory manager's current-user id to the fixture's uid_ and resets the
 * shared remix manager at both ends, so each test starts with an empty store. Its query helpers
 * turn the store's callback answers into return values.
 */
#include "tests/camera/CameraTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "camera/ZVAudioItem.h"
#include "camera/ZVVideoItem.h"

namespace camtest {

namespace fs = std::filesystem;

TestBundle::TestBundle() {
    // The process id and the object's address keep folders apart across parallel test processes
    // and across several bundles in one process.
    path_ = fs::temp_directory_path() / ("zv-bundle-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(path_);
    // The prior value is saved so the destructor can restore it; when there was none, the variable
    // is unset instead.
    if (const char* current = std::getenv("ZORVEL_RESOURCES")) previous_ = current;
    ::setenv("ZORVEL_RESOURCES", path_.c_str(), 1);
    // The type 2 entry is what ZVTitleConfigItem "normal" reads, and type 3 holds sound-config
    // fields such as speed, which CompositionTest::setSpeed also writes.
    add(2, "normal", R"({"fontColor": "ffffff", "fontSize": 24})");
    add(3, "normal", R"({"rate": 0, "tempo": 0, "pitch": 0, "speed": 1})");
}

TestBundle::~TestBundle() {
    if (previous_) {
        ::setenv("ZORVEL_RESOURCES", previous_->c_str(), 1);
    } else {
        ::unsetenv("ZORVEL_RESOURCES");
    }
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    fs::remove_all(path_, ec);
}

fs::path TestBundle::add(int type, const std::string& id, const std::string& configJson) {
    const fs::path folder = path_ / "remix.bundle" / std::to_string(type) / id;
    fs::create_directories(folder);
    // The temporary stream writes and closes at the end of this statement, replacing any earlier
    // config.json in the folder.
    std::ofstream(folder / "config.json") << configJson;
    return folder;
}

RemixTest::RemixTest() {
    // The lambda captures this, so the destructor clears the provider before the fixture goes
    // away.
    ZVDirectoryManager::sharedDirectoryManager().setCurrentUserIdProvider([this] { return uid_; });
    ZVRemixManager::resetSharedInstanceForTesting();
}

RemixTest::~RemixTest() {
    ZVRemixManager::resetSharedInstanceForTesting();
    ZVDirectoryManager::sharedDirectoryManager().setCurrentUserIdProvider(nullptr);
}

std::string RemixTest::remixDirectory() const {
    return ZVDirectoryManager::sharedDirectoryManager().getDataRemixDirectory();
}

// -1 is returned if the callback has not run by the time the query returns, because only a
// synchronous answer is captured.
long long RemixTest::storedDraftCount() {
    long long count = -1;
    store().queryRemixDraftTotalCount([&](long long n) { count = n; });
    return count;
}

std::shared_ptr<ZVRemix> RemixTest::storedDraft(long long draftId) {
    std::shared_ptr<ZVRemix> found;
    // Stays null when no draft has that id or the answer is not given synchronously.
    store().queryRemixDraftById(draftId, [&](std::shared_ptr<ZVRemix> r) { found = std::move(r); });
    return found;
}

// Each clip gets a video range on timescale 600 and an audio range on timescale 16000. For
// example, 1.5 s gives 900/600 and 24000/16000.
std::shared_ptr<ZVRemix> RemixTest::remixWithClips(std::initializer_list<double> clipSeconds) {
    auto remix = std::make_shared<ZVRemix>();
    remix->updateRemixDraft();
    for (double s : clipSeconds) {
        auto video = std::make_shared<ZVVideoItem>();
        video->setTimeRange(av::TimeRange::make(av::MediaTime::zero(), seconds(s)));
        auto audio = std::make_shared<ZVAudioItem>();
        audio->setTimeRange(av::TimeRange::make(av::MediaTime::zero(), seconds(s, 16000)));
        remix->addVideoItem(video, audio);
    }
    return remix;
}

}  // namespace camtest
