#pragma once
// The rows a list model holds when they come page by page from a source: the first page when the
// source is set, the next ones as the view scrolls (or all at once, for a model that sorts).
// The model wraps each change in its own begin/end calls.

#include "core/base/page.h"

#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

template <typename RowT, typename StartT>
class PagedRows {
public:
    using PageT = tarvo::Page<RowT, StartT>;
    // The page that starts at `start` (the first page without one); may throw.
    using Source = std::function<PageT(const std::optional<StartT>& start)>;

    // The source's first page (every page when `whole`) replaces the rows. Throws what the source
    // throws, and then leaves the rows and the source as they were.
    void reset(Source source, bool whole)
    {
        PageT first = read(source, std::nullopt);
        if (whole) {
            read_rest(source, first);
        }
        rows_ = std::move(first.rows);
        next_ = std::move(first.next);
        source_ = std::move(source);
    }

    // Plain rows, with no source behind them.
    void set(std::vector<RowT> rows)
    {
        rows_ = std::move(rows);
        source_ = nullptr;
        next_.reset();
    }

    bool can_fetch() const { return next_.has_value() && static_cast<bool>(source_); }
    bool complete() const { return !next_.has_value(); }

    // The next page, not yet appended: the model appends it with take(). Throws what the source
    // throws; nothing more is fetched after that.
    std::vector<RowT> fetch()
    {
        PageT page;
        try {
            page = read(source_, next_);
        } catch (...) {
            next_.reset();
            throw;
        }
        next_ = std::move(page.next);
        return std::move(page.rows);
    }

    // Every page not read yet, not yet appended. Throws what the source throws; nothing more is
    // fetched after that.
    std::vector<RowT> fetch_rest()
    {
        PageT rest{{}, can_fetch() ? next_ : std::nullopt};
        try {
            read_rest(source_, rest);
        } catch (...) {
            next_.reset();
            throw;
        }
        next_.reset();
        return std::move(rest.rows);
    }

    void take(std::vector<RowT> more)
    {
        rows_.insert(rows_.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }

    const std::vector<RowT>& rows() const { return rows_; }
    std::size_t size() const { return rows_.size(); }

private:
    // A page that shows nothing (its rows were all left out) is passed over at once, so that
    // the view never waits on an empty page.
    static PageT read(const Source& source, const std::optional<StartT>& start)
    {
        PageT page = source(start);
        while (page.rows.empty() && page.next) {
            page = source(page.next);
        }
        return page;
    }

    static void read_rest(const Source& source, PageT& into)
    {
        while (into.next) {
            PageT page = read(source, into.next);
            into.rows.insert(into.rows.end(), std::make_move_iterator(page.rows.begin()),
                             std::make_move_iterator(page.rows.end()));
            into.next = std::move(page.next);
        }
    }

    std::vector<RowT> rows_;
    Source source_;
    std::optional<StartT> next_;
};
