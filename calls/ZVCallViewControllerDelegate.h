#pragma once

// PLACEHOLDER: the receiver of a call screen's callbacks; no callbacks yet.
class ZVCallViewControllerDelegate {
  public:
    virtual ~ZVCallViewControllerDelegate() = default;
};
