#pragma once

#include <string>
#include <vector>

// PLACEHOLDER: no stories: restores no archive, registers no observer, knows no unsent story.
class StoryManager {
  public:
    static StoryManager& sharedStoryManager();

    // File paths of the local resources of every unsent story, each once.
    std::vector<std::string> getLocalUndelieveredStoryResourcesPath() const;

  private:
    StoryManager() = default;
};
