#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "app/ZVExtension.h"

// Bus protocol of the URL-scheme router.
class ZVUrlSchemeDelegate : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "ZVUrlSchemeDelegate";
    virtual void urlSchemeStory(std::uint64_t storyId) {}
    virtual void urlSchemeUser(std::uint64_t userId) {}
};

// Takes the links other applications open with "zorvelapp://" and tells the
// bus about a story or user id, on a later turn of the main queue.
class ZVUrlScheme {
  public:
    using QueryValues = std::map<std::string, std::string>;

    static ZVUrlScheme& sharedInstance();

    // Whether the URL belongs to the app (exact, case-sensitive prefix). An
    // empty text stands for no URL.
    bool handleOpenUrl(const std::string& absoluteUrl);
    void handleStory(const QueryValues& values);
    void handleUser(const QueryValues& values);

    // "a=1&b=2": pieces that do not split into exactly two non-empty parts at
    // "=" are skipped; a later key replaces an earlier one. No decoding.
    static QueryValues parseQuery(const std::string& query);
    // The "id" text read like strtoll (leading blanks, sign, digits,
    // saturating), kept as unsigned (a negative value wraps).
    static std::uint64_t readId(const std::string& text);
};
