#pragma once
// Which stored rows a list shows and in what order: the rows that match the list's search
// text, sorted by one column's raw value. The list models keep their rows as loaded and show
// them through this.

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

// Orders two raw values as a user expects a column to sort: numbers by value, dates (ISO texts)
// by date, other texts alphabetically ignoring case with digits read as numbers (A9 before A10).
// An empty value comes first.
bool sort_less(const QVariant& a, const QVariant& b);

// The same for texts shown in a list: both read as numbers (thousands commas allowed) compare by
// value, otherwise as texts.
QVariant sort_key_of_text(const QString& text);

class RowOrder {
public:
    using Key = std::function<QVariant(int row, int column)>;
    using Match = std::function<bool(int row)>;

    // Rebuilds the shown rows for `count` stored rows.
    void rebuild(int count, const Match& match, const Key& key);

    void set_sort(int column, Qt::SortOrder order)
    {
        column_ = column;
        order_ = order;
    }
    int column() const { return column_; }

    int shown_count() const { return static_cast<int>(shown_.size()); }
    // The stored row behind a shown row.
    int stored(int shown_row) const { return shown_.at(static_cast<std::size_t>(shown_row)); }

private:
    std::vector<int> shown_;
    int column_ = -1;  // no sort: load order
    Qt::SortOrder order_ = Qt::AscendingOrder;
};
