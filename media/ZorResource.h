#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/foundation/KeyedArchive.h"

// Kinds of media resources: 1 picture, 2 voice, 3 video. Other values name no
// kind: they get no path and no URL.
using ZorResourceType = long long;

inline constexpr ZorResourceType kZorResourceImage = 1;
inline constexpr ZorResourceType kZorResourceAudio = 2;
inline constexpr ZorResourceType kZorResourceVideo = 3;

inline bool isZorResourceType(ZorResourceType type) {
    return type >= kZorResourceImage && type <= kZorResourceVideo;
}

// One file of the media registry. The path is kept relative to the documents
// directory (as "%@docment/" + the rest), so records survive a move of the
// app's home. serverResource may be set from the storage client's thread.
class ZorResource {
  public:
    static constexpr const char* kClassName = "ZorResource";

    ZorResource() = default;
    ZorResource(const std::string& path, ZorResourceType type, bool serverResource);

    bool serverResource() const { return serverResource_.load(); }
    void setServerResource(bool on) { serverResource_.store(on); }
    ZorResourceType type() const { return type_; }
    void setType(ZorResourceType type) { type_ = type; }
    // The absolute path under the documents directory of the moment.
    std::string path() const;
    void setPath(const std::string& path);
    // As archived, with the placeholder.
    const std::string& storedPath() const { return path_; }

    foundation::ArchiveObject encode() const;
    // Starts from a fresh record; the archived path is kept as stored.
    static std::shared_ptr<ZorResource> decode(const foundation::ArchiveObject& coder);
    std::shared_ptr<ZorResource> copy() const;

  private:
    std::atomic<bool> serverResource_{false};
    ZorResourceType type_ = 0;
    std::string path_;
};
