#pragma once

#include <memory>
#include <string>

#include "platform/kits/storage/StorageService.h"

// The storage account shared by every upload: the client's shared service,
// authorised through the account's request signing (the service's header
// signature, version 1: "OSS <access key id>:<Base64 HMAC-SHA1 of the string
// to sign under the access key secret>"). Hosts and the key pair are
// settings; the key pair is never logged.
namespace ZorStorage {

// The shared service with the signing callback installed.
std::shared_ptr<kits::StorageService> service();
// A public-read bucket handle of the service.
std::shared_ptr<kits::StorageBucket> publicBucket(const std::string& name);
// Points the service and the bucket at the region host of the settings; run
// before each upload, so a changed setting takes effect.
void useRegionHost(kits::StorageService& service, kits::StorageBucket& bucket);
// Completes an upload with a storage error, or a plain one when it has none.
foundation::Error errorOf(const std::optional<foundation::Error>& error);

}  // namespace ZorStorage
