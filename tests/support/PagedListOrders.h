#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/FixtureServer.h"

namespace zvtest {

// A list as the server hands it out, a few items a page: the
// cursor after a page is "c<id>" of its last item. A screen's route handler
// answers with answer(); any request can be held back for a test to release.
// Handlers run on the server's threads.
class PagedServerList {
  public:
    struct Page {
        std::vector<long long> ids;
        std::optional<std::string> next;  // none on the last page
        bool hasMore = false;
    };
    // The screen's reply shape for one page.
    using Encode = std::function<FixtureReply(const Page&)>;

    explicit PagedServerList(std::vector<long long> ids = {1, 2, 3, 4, 5, 6},
                             std::size_t pageSize = 3);

    void setIds(std::vector<long long> ids);
    std::vector<long long> ids() const;
    std::size_t pageSize() const { return pageSize_; }
    // The page after the item a cursor names; none, or an item no longer
    // listed, gives the first page.
    Page pageAfter(const std::optional<std::string>& cursor) const;
    // The next request's reply waits for FixtureServer::releaseStalled().
    void stallNext();
    // Counts the request and answers it with the page after cursor.
    FixtureReply answer(const std::optional<std::string>& cursor, const Encode& encode);
    std::size_t asked() const;

  private:
    mutable std::mutex mutex_;
    std::vector<long long> ids_;
    std::size_t pageSize_;
    bool stallNext_ = false;
    std::size_t asked_ = 0;
};

// The orders in which a paged list's answers meet its pulls.
enum class PagingOrder {
    OpeningSlowThenPullDown,
    OpeningSlowThenPullUp,
    PullUpSlowThenPullDownWithANewItem,
    PullUpSlowThenReload,
    SamePageAnsweredTwice,
};
const char* pagingOrderName(PagingOrder order);

// How a test drives one paged screen through the orders.
struct PagedScreenDriver {
    std::function<void()> open;      // a fresh screen asks its opening page
    std::function<void()> close;     // takes it away again
    std::function<void()> pullDown;  // the header's pull; none when the screen has none
    std::function<void()> pullUp;    // the footer's pull
    // A fresh first page asked another way (a reload after a send); none
    // when the screen has no such path.
    std::function<void()> reload;
    // Asks the next page again while it is out (the screen's second way to
    // it, or a re-entry); none when the screen cannot.
    std::function<void()> askNextPageAgain;
    // Whether a pull-up asks while nothing is listed yet.
    bool pullUpAsksWhileEmpty = true;
    // No answer the screen asked for is still out as far as it shows (its
    // controls and overlays at rest).
    std::function<bool()> settled;
    std::function<std::vector<long long>()> shown;
    std::function<long()> rows;  // the rows (or cards) the table shows
    // Why the table last refused an update; none when it never did.
    std::function<std::optional<std::string>()> updateError;
};

// Runs one order on a freshly opened screen whose list route answers from
// list, then expects what the list holds for its current version: every
// item once, in the server's order, and no refused table update.
void runPagingOrder(PagingOrder order, PagedServerList& list, FixtureServer& server,
                    const PagedScreenDriver& screen);

// Every order in turn, each on a fresh screen and a fresh server list.
void runEveryPagingOrder(PagedServerList& list, FixtureServer& server,
                         const PagedScreenDriver& screen);

}  // namespace zvtest
