#pragma once

// Private to the graphics folder: the calling thread's recent text layouts.

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>

#include "platform/graphics/internal/TextLayoutImpl.h"

namespace gfx::internal {

// Lists measure the same rows on every reload and the renderer draws the same
// labels every frame, so recent layouts are kept. A layout holds its text and
// Pango's glyphs and attributes for every letter laid out, so the cache is
// bounded both in layouts and in the memory they hold; the newest layout
// always stays. One cache per thread, like the Pango objects the layouts hold.
class TextLayoutCache {
  public:
    using ImplPtr = std::shared_ptr<const TextLayout::Impl>;
    using Serves = std::function<bool(const TextLayout::Impl&)>;

    static constexpr std::size_t kMaxLayouts = 512;
    static constexpr std::size_t kMaxBytes = std::size_t{16} << 20;

    static TextLayoutCache& forThisThread();

    // The most recently used layout of this very text that serves, or none.
    ImplPtr find(const AttributedString& text, const Serves& serves);
    void insert(ImplPtr impl);
    // The memory the kept layouts are reckoned to hold, against kMaxBytes.
    std::size_t bytes() const { return bytes_; }

  private:
    struct Entry {
        std::size_t hash;
        ImplPtr impl;
    };
    static std::size_t cost(const TextLayout::Impl& impl);

    std::list<Entry> order_;  // most recently used first
    std::unordered_multimap<std::size_t, std::list<Entry>::iterator> byText_;
    std::size_t bytes_ = 0;
};

}  // namespace gfx::internal
