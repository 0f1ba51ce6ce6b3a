#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/ZVJsonMapper.h"
#include "platform/foundation/Value.h"

// One page of a paged list reply: its records, the token for the next page
// and whether one follows.
namespace ZVPaging {

template <class T>
struct Page {
    std::vector<std::shared_ptr<T>> items;
    std::optional<std::string> context;
    bool hasMore = false;
};

struct Options {
    const char* contextKey = "context";
    bool hasMoreWhenAbsent = false;
};

// Records from the elements of data[listKey] (an absent or non-array list
// gives none), with the context and "hasMore". An element that is not an
// object (null, a number, a text, a list) holds no record and is skipped.
template <class T>
Page<T> read(const nlohmann::json& data, const char* listKey, Options options = {}) {
    Page<T> page;
    foundation::Value source(data);
    const auto list = source[listKey];
    if (list.isArray())
        for (const auto& element : *list.json())
            if (element.is_object()) page.items.push_back(T::initWithDictionary(element));
    page.context = ZVJsonMapper::text(source[options.contextKey]);
    page.hasMore = ZVJsonMapper::boolean(source["hasMore"]).value_or(options.hasMoreWhenAbsent);
    return page;
}

}  // namespace ZVPaging
