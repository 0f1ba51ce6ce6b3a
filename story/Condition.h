#pragma once

#include <memory>
#include <optional>
#include <string>

class StoryScene;

// One numbered condition of a scene with the scene it leads to.
class Condition {
  public:
    Condition() = default;
    Condition(long long num, std::optional<std::string> text, std::shared_ptr<StoryScene> scene)
        : num(num), text(std::move(text)), storyScene(std::move(scene)) {}

    long long num = 0;
    std::optional<std::string> text;
    std::shared_ptr<StoryScene> storyScene;
};
