#pragma once
// A page of a list read a part at a time: its rows, and where the next page starts (none after
// the last page). What "where" is belongs to the list: a key of its last row, or a count.

#include <optional>
#include <vector>

namespace tarvo {

template <typename RowT, typename StartT>
struct Page {
    std::vector<RowT> rows;
    std::optional<StartT> next;
};

}  // namespace tarvo
