#pragma once

#include <memory>

#include "ui/ZVPagedList.h"

class UserRecommendServerModel;

// A paged list of people, each user once by uid; a record without a uid
// counts as new.
using ZVPagedUsers = ZVPagedList<std::shared_ptr<UserRecommendServerModel>>;
ZVPagedUsers makePagedUsers();
