#pragma once

#include <memory>

#include "account/AccountModel.h"

namespace gfx {
class Image;
}

// The user record the system holds: the signed-in user and every other user
// of the user-information cache. Built from an account record and archived
// through one.
class UserInfo : public ZVUserFields {
  public:
    bool isVip = false;
    // The decoded avatar that list cells keep; memory only.
    std::shared_ptr<const gfx::Image> cacheAvatarImage;

    UserInfo() = default;
    explicit UserInfo(const AccountModel& model) { updateFromModle(model); }

    // Every shared field from the model, absent values included; isVip is the
    // truth value of the model's mark. cacheAvatarImage stays.
    void updateFromModle(const AccountModel& model);

    // The archive form, with the reply format's defaults for absent values.
    std::shared_ptr<AccountModel> getUserInfoModel() const;

    // Writes getUserInfoModel's keys into the record's own archive object.
    void encodeWithCoder(foundation::ArchiveObject& coder) const;
    static std::shared_ptr<UserInfo> initWithCoder(const foundation::ArchiveObject& coder);
};
