/*
 * Decides what happens to a story when its editor closes. A story with scenes goes to the manager
 * as a change; a null or empty story goes through storyEditDeleted.
 */
#include "story/StoryEditOutcome.h"

#include "story/Story.h"
#include "story/StoryManager.h"

void storyEditFinished(const std::shared_ptr<Story>& story) {
    if (story && story->storySceneCount() > 0)
        StoryManager::sharedStoryManager().finishStoryChange(story);
    else
        storyEditDeleted(story);
}

void storyEditDeleted(const std::shared_ptr<Story>& story) {
    if (!story) return;
    auto& stories = StoryManager::sharedStoryManager();
    // The outcome of a server deletion is ignored, since both callbacks do nothing.
    if (story->isServerStory())
        stories.deleteDelieveredStory(
            story, [] {}, [](const foundation::Error&) {});
    else
        stories.deleteStoryFromUndelieveredCache(story);
}
