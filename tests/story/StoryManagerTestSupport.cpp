/*
 * Gives every story manager test a freshly loaded shared manager with the listener log registered
 * for both story protocols; teardown unregisters the log and resets the manager again, so no state
 * carries into the next test.
 */
#include "tests/story/StoryManagerTestSupport.h"

#include <filesystem>

#include "app/ZVDirectoryManager.h"
#include "platform/foundation/FileManager.h"

namespace storytest {

StoryManagerTest::StoryManagerTest() {
    restart();
    manager();
    zvbus::registerObserver<StoryDateListener>(listener);
    zvbus::registerObserver<EventUploadListener>(listener);
}

StoryManagerTest::~StoryManagerTest() {
    zvbus::unregisterObserver<StoryDateListener>(listener.get());
    zvbus::unregisterObserver<EventUploadListener>(listener.get());
    restart();
}

// A missing or unreadable archive reads as an empty string.
std::string StoryManagerTest::draftArchive() const {
    return foundation::FileManager::readFile(
               ZVDirectoryManager::sharedDirectoryManager().getDraftArchivePath())
        .value_or("");
}

bool StoryManagerTest::draftArchiveExists() const {
    return std::filesystem::exists(
        ZVDirectoryManager::sharedDirectoryManager().getDraftArchivePath());
}

}  // namespace storytest
