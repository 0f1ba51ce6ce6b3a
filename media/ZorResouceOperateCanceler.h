#pragma once

// The cancel handle that uploads and downloads return.
class ZorResouceOperateCanceler {
  public:
    virtual ~ZorResouceOperateCanceler() = default;
    virtual void cancel() = 0;
};
