#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>

// The sign-in that an owner's per-user state belongs to, and the ticket an
// asynchronous operation takes of it when it starts. The result of the
// operation is applied through its ticket, so it reaches the user who started
// it, never whoever is signed in when it ends: ifCurrent() gives the state
// only while that sign-in lasts; a sign-out, or another sign-in (even of the
// same user), ends it. user() names the starting user, so an owner can still
// reach that user's store after the sign-in has ended.
//
// State is what one sign-in owns (its store, its lists); it lives as long as
// the scope or a caller holds it. Safe to use from any thread.
template <class State>
class ZVSignInScope {
  public:
    class Ticket {
      public:
        Ticket() = default;
        // False for an operation started while signed out.
        bool startedSignedIn() const { return startedSignedIn_; }
        // The key of the user who started it ("" when signed out).
        const std::string& user() const { return user_; }

      private:
        friend class ZVSignInScope;
        std::weak_ptr<State> state_;
        std::string user_;
        bool startedSignedIn_ = false;
    };

    // A new sign-in of user; the one before ends. Returns the ended state.
    std::shared_ptr<State> begin(std::string user, std::shared_ptr<State> state) {
        std::lock_guard lock(mutex_);
        user_ = std::move(user);
        std::swap(state_, state);
        return state;
    }
    // Sign-out. Returns the ended state.
    std::shared_ptr<State> end() {
        std::lock_guard lock(mutex_);
        user_.clear();
        return std::exchange(state_, nullptr);
    }

    std::shared_ptr<State> current() const {
        std::lock_guard lock(mutex_);
        return state_;
    }
    std::string currentUser() const {
        std::lock_guard lock(mutex_);
        return user_;
    }

    // What an operation starting now keeps.
    Ticket ticket() const {
        std::lock_guard lock(mutex_);
        Ticket t;
        t.state_ = state_;
        t.user_ = state_ ? user_ : std::string();
        t.startedSignedIn_ = state_ != nullptr;
        return t;
    }
    // The ticket's state while its sign-in is the current one, else none.
    std::shared_ptr<State> ifCurrent(const Ticket& ticket) const {
        auto state = ticket.state_.lock();
        std::lock_guard lock(mutex_);
        return state && state == state_ ? state : nullptr;
    }
    bool isCurrent(const Ticket& ticket) const { return ifCurrent(ticket) != nullptr; }
    // True when the ticket was taken signed out and no one is signed in yet,
    // or its sign-in is still the current one.
    bool isSameSignIn(const Ticket& ticket) const {
        if (!ticket.startedSignedIn()) return current() == nullptr;
        return isCurrent(ticket);
    }

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<State> state_;
    std::string user_;
};
