#include "story/StoryManager.h"

StoryManager& StoryManager::sharedStoryManager() {
    static StoryManager manager;
    return manager;
}

std::vector<std::string> StoryManager::getLocalUndelieveredStoryResourcesPath() const {
    return {};
}
