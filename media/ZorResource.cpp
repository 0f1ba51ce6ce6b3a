/*
 * Keeps a resource's path relative to the documents placeholder and rebuilds the absolute path on
 * each read. encode and decode archive the type, the server flag and the stored path as they are.
 */
#include "media/ZorResource.h"

#include "app/ZVDirectoryManager.h"

ZorResource::ZorResource(const std::string& path, ZorResourceType type, bool serverResource)
    : serverResource_(serverResource), type_(type) {
    setPath(path);
}

// An empty string when the stored path cannot be expanded.
std::string ZorResource::path() const {
    return ZVDirectoryManager::fullPath(path_, ZVDirectoryManager::kResourcePlaceholder)
        .value_or("");
}

// A path that cannot be made relative is stored as empty.
void ZorResource::setPath(const std::string& path) {
    path_ = ZVDirectoryManager::relatedPath(path, ZVDirectoryManager::kResourcePlaceholder)
                .value_or("");
}

foundation::ArchiveObject ZorResource::encode() const {
    foundation::ArchiveObject coder(kClassName);
    coder.encodeBool(serverResource(), "serverResource");
    coder.encodeInt64(type_, "type");
    coder.encodeString(path_, "path");
    return coder;
}

// Neither the type nor the path is checked here.
std::shared_ptr<ZorResource> ZorResource::decode(const foundation::ArchiveObject& coder) {
    auto resource = std::make_shared<ZorResource>();
    resource->setServerResource(coder.decodeBoolForKey("serverResource"));
    resource->type_ = coder.decodeInt64ForKey("type");
    resource->path_ = coder.decodeStringForKey("path").value_or("");
    return resource;
}

// The path makes a round trip through path() and setPath, so a stored path that cannot be expanded
// becomes empty in the copy.
std::shared_ptr<ZorResource> ZorResource::copy() const {
    return std::make_shared<ZorResource>(path(), type_, serverResource());
}
