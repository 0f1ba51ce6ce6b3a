#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

// The items of a list that the server hands out a page at a time, and the one
// place where its answers are applied.
//
// Each request is stamped with the version of the list it was asked for;
// refresh() (a pull-down, a reload, anything that replaces the list) starts a
// new version. The requests themselves go out as the screen decides, several
// at once included; apply() decides what each answer does to the list:
//  - a first page replaces the list, unless a first page of a newer version
//    is shown already (then it is dropped);
//  - a further page is added at its edge only while the list shows the
//    version it was asked for; asked before a replacement, it is dropped;
//  - a page already applied to the version shown is not applied again;
//  - an item whose id the list (or the page before it) already holds is not
//    added again. Items without an id always count as new.
// The screen updates its table from what apply() returns, and sets its
// cursor and "more data" state only from answers that were applied. A
// request that ends without a page is handed to fail(), so that loading()
// tells whether any answer is still out.
//
// Main thread only, like the screen that owns it.
template <class Item, class Id = long long>
class ZVPagedList {
  public:
    using Items = std::vector<Item>;
    using IdOf = std::function<std::optional<Id>(const Item&)>;

    // Where a further page goes: below the rows (older posts of a feed) or
    // above them (older messages of a conversation).
    enum class Edge { Bottom, Top };

    // What a request was asked for; hand it back to apply() with the answer.
    struct Request {
        std::uint64_t version = 0;
        bool firstPage = true;
        Edge edge = Edge::Bottom;
        std::string cursor;  // the page's key within its version
        std::uint64_t serial = 0;
    };

    // What an answer did to the list.
    struct Update {
        enum class Kind {
            Dropped,   // nothing changed: an older version's or a repeated page
            Replaced,  // the list is the page now: reload the table
            Inserted,  // count rows from first on are new (count may be 0)
        };
        Kind kind = Kind::Dropped;
        std::size_t first = 0;
        std::size_t count = 0;
        bool applied() const { return kind != Kind::Dropped; }
    };

    explicit ZVPagedList(IdOf idOf) : idOf_(std::move(idOf)) {}

    const std::vector<Item>& items() const { return items_; }
    // For edits the screen makes itself (a delete, an item updated in place,
    // a post of the user's own); pages still go through apply().
    std::vector<Item>& items() { return items_; }
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }

    // A request for the first page of a new version of the list.
    Request refresh() {
        ++version_;
        return ask(Request{version_, true, Edge::Bottom, {}});
    }

    // A request for the page after cursor (at edge) of the version shown now.
    // With no cursor (nothing to page from) it asks the first page: while
    // the newest version's first page is out, its answer counts as that
    // page; once that page is shown, it starts a new version as refresh()
    // does.
    Request more(std::optional<std::string> cursor, Edge edge = Edge::Bottom) {
        if (!cursor) {
            // The first page of the newest version is shown already: asked
            // again, it is a fresh load.
            if (shown_ == version_ && applied_.count({})) return refresh();
            return ask(Request{version_, true, Edge::Bottom, {}});
        }
        return ask(Request{shown_, false, edge, std::move(*cursor)});
    }

    // Whether a request asked is still waiting for its answer or failure.
    bool loading() const { return !out_.empty(); }

    // The request ended without a page (a failed or refused request).
    void fail(const Request& request) { out_.erase(request.serial); }

    // Empties the list and starts a new version: every answer asked before
    // is dropped (a sign-out, another list in the same screen).
    void reset() {
        items_.clear();
        applied_.clear();
        shown_ = ++version_;
    }

    Update apply(const Request& request, std::vector<Item> page) {
        out_.erase(request.serial);
        if (request.firstPage) {
            if (request.version < shown_ || (request.version == shown_ && applied_.count({})))
                return {};
            shown_ = request.version;
            applied_ = {std::string{}};
            items_.clear();
            items_ = withoutShown(std::move(page));
            return {Update::Kind::Replaced, 0, items_.size()};
        }
        const std::string key = (request.edge == Edge::Top ? "^" : "v") + request.cursor;
        if (request.version != shown_ || !applied_.insert(key).second) return {};
        return insert(std::move(page), request.edge);
    }

    // Items the screen adds itself at an edge (a live message, a row of its
    // own), leaving out those the list already holds.
    Update insert(Items items, Edge edge) {
        Items fresh = withoutShown(std::move(items));
        const std::size_t first = edge == Edge::Top ? 0 : items_.size();
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(first),
                      std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
        return {Update::Kind::Inserted, first, fresh.size()};
    }

  private:
    Request ask(Request request) {
        request.serial = ++serial_;
        out_.insert(request.serial);
        return request;
    }

    // The page's items that neither the list nor an earlier item of the page
    // holds, in the page's order.
    std::vector<Item> withoutShown(std::vector<Item> page) const {
        std::unordered_set<Id> seen;
        for (const Item& item : items_)
            if (auto id = idOf_(item)) seen.insert(*id);
        std::vector<Item> fresh;
        fresh.reserve(page.size());
        for (Item& item : page) {
            auto id = idOf_(item);
            if (id && !seen.insert(*id).second) continue;
            fresh.push_back(std::move(item));
        }
        return fresh;
    }

    IdOf idOf_;
    std::vector<Item> items_;
    std::uint64_t version_ = 0;      // the newest version asked for
    std::uint64_t shown_ = 0;        // the version the items belong to
    std::set<std::string> applied_;  // pages of the shown version applied; "" the first
    std::uint64_t serial_ = 0;
    std::set<std::uint64_t> out_;  // requests not yet answered
};
