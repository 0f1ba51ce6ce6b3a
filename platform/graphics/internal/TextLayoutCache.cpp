/*
 * Keeps the thread's recent layouts in a use-ordered list, indexed by a multimap from the hash of
 * each layout's plain string to its list node. find moves a hit to the front; insert adds at the
 * front and evicts from the back until both limits hold.
 */
#include "platform/graphics/internal/TextLayoutCache.h"

#include <string>

namespace gfx::internal {

namespace {

// A small layout still holds its lines and Pango objects.
constexpr std::size_t kLayoutOverhead = 256;
// Pango keeps about this much per byte laid out: glyphs with their positions
// and clusters, letter attributes, runs and lines.
constexpr std::size_t kPangoBytesPerByte = 40;

std::size_t hashOf(const AttributedString& text) {
    return std::hash<std::string>{}(text.string());
}

}  // namespace

TextLayoutCache& TextLayoutCache::forThisThread() {
    thread_local TextLayoutCache cache;
    return cache;
}

// For example, 100 bytes of text with all 100 laid out counts 100 + 4000 + 256 = 4356 bytes.
std::size_t TextLayoutCache::cost(const TextLayout::Impl& impl) {
    return impl.text.string().size() + kPangoBytesPerByte * impl.laidOutBytes + kLayoutOverhead;
}

TextLayoutCache::ImplPtr TextLayoutCache::find(const AttributedString& text, const Serves& serves) {
    auto [first, last] = byText_.equal_range(hashOf(text));
    for (auto it = first; it != last; ++it) {
        const ImplPtr& impl = it->second->impl;
        if (impl->text == text && serves(*impl)) {
            order_.splice(order_.begin(), order_, it->second);
            return impl;
        }
    }
    return nullptr;
}

void TextLayoutCache::insert(ImplPtr impl) {
    const std::size_t hash = hashOf(impl->text);
    bytes_ += cost(*impl);
    order_.push_front({hash, std::move(impl)});
    byText_.emplace(hash, order_.begin());
    // Requiring more than one entry keeps the newest layout even when it alone exceeds kMaxBytes.
    while (order_.size() > 1 && (order_.size() > kMaxLayouts || bytes_ > kMaxBytes)) {
        const auto oldest = std::prev(order_.end());
        auto [from, to] = byText_.equal_range(oldest->hash);
        // Other layouts may share the hash, so only the entry pointing at this node is erased.
        for (auto it = from; it != to; ++it)
            if (it->second == oldest) {
                byText_.erase(it);
                break;
            }
        bytes_ -= cost(*oldest->impl);
        order_.erase(oldest);
    }
}

}  // namespace gfx::internal
