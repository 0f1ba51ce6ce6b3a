#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "net/ZVParams.h"

// Base of the request-parameter classes: the complete, signed parameter set of
// one operation, built once when the object is made, or none when a needed
// argument was missing.
class ZVRequestParams {
  public:
    virtual ~ZVRequestParams() = default;

    // The object's own dictionary (not a copy), or none.
    ZVParamsPtr getParams() const { return dic_; }
    ZVParamsPtr dic() const { return dic_; }
    void setDic(ZVParamsPtr dic) { dic_ = std::move(dic); }

  protected:
    using Entry = std::pair<const char*, ZVParamValue>;
    // The own entries plus the common keys with this version, then "sig"; no
    // dictionary when any own value is null (a missing argument).
    void build(std::initializer_list<Entry> own, const std::string& version);
    // The same, with entries that are sent only when they are not null.
    void build(std::initializer_list<Entry> own, std::initializer_list<Entry> optional,
               const std::string& version);

  private:
    ZVParamsPtr dic_;
};
