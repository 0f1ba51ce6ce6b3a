#pragma once

// The manager's pipeline state, shared by its publishing sources only.

#include <map>
#include <mutex>
#include <string>

#include "account/AccountManager.h"
#include "feed/ZVPostChannelManager.h"

struct ZVPostChannelManager::Run {
    PostPtr post;
    // The sign-in the pipeline started in (see ZVSignInScope).
    SignInTicket signIn;
    // The account that started it: the post goes out signed as that user only.
    AccountManager::SignInTicket owner;
    // The remix draft store of the user who started it (draft ids start at 1
    // for every user).
    std::string draftStore;
    // A photo set's publish (not its retry) ends with a report of 1.0.
    bool finalAlbumReport = false;
};

// One photo stage of a photo set. The table and the throttle are written from
// the storage client's threads; the counter and the last figure only on the
// main queue.
struct ZVPostChannelManager::PhotoStage {
    std::mutex lock;
    std::map<std::string, float> progress;  // photo path → uploaded fraction
    double lastReportTime = 0;              // seconds since 1970; 0 before the first
    long long target = 0;
    long long completed = 0;
    float lastFigure = 0;
};
