#pragma once

#include <memory>

class Story;

// What a screen does when the story editor it opened ends: a story with at
// least one scene is kept, an emptied one is deleted (on the server if it was
// delivered, else from the queue).
void storyEditFinished(const std::shared_ptr<Story>& story);
void storyEditDeleted(const std::shared_ptr<Story>& story);
