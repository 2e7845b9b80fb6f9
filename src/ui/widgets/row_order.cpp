/*
 * Builds the list of stored row numbers to show: rebuild first collects the matching rows, then
 * sorts them by one key per row using sort_less. sort_key_of_text prepares such keys by turning
 * number-like texts into doubles, which lets sort_less compare them by value. The stored rows
 * themselves are never moved.
 */
#include "ui/widgets/row_order.h"

#include <QCollator>
#include <algorithm>
#include <numeric>

namespace {

bool is_number(const QVariant& value)
{
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

const QCollator& collator()
{
    static const QCollator instance = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return instance;
}

}  // namespace

bool sort_less(const QVariant& a, const QVariant& b)
{
    const bool a_empty = a.isNull() || (a.type() == QVariant::String && a.toString().isEmpty());
    const bool b_empty = b.isNull() || (b.type() == QVariant::String && b.toString().isEmpty());
    if (a_empty || b_empty) {
        // Two empty values count as equal; std::stable_sort needs a comparison that is never true
        // in both directions.
        return a_empty && !b_empty;
    }
    if (is_number(a) && is_number(b)) {
        return a.toDouble() < b.toDouble();
    }
    return collator().compare(a.toString(), b.toString()) < 0;
}

QVariant sort_key_of_text(const QString& text)
{
    QString plain = text.trimmed();
    // "1,234.5" becomes the number 1234.5, while "12 kg" does not convert and keeps its original
    // text as the key.
    plain.remove(QLatin1Char(','));
    bool ok = false;
    const double number = plain.toDouble(&ok);
    return ok ? QVariant(number) : QVariant(text);
}

void RowOrder::rebuild(int count, const Match& match, const Key& key)
{
    shown_.clear();
    shown_.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) {
        if (!match || match(row)) {
            shown_.push_back(row);
        }
    }
    if (column_ < 0 || !key) {
        return;
    }
    // Keys computed once per row; ties keep the load order.
    std::vector<QVariant> keys(static_cast<std::size_t>(count));
    for (int row : shown_) {
        // Indexed by stored row, so the keys of rows that are not shown stay null and unused.
        keys[static_cast<std::size_t>(row)] = key(row, column_);
    }
    const bool ascending = order_ == Qt::AscendingOrder;
    std::stable_sort(shown_.begin(), shown_.end(), [&](int a, int b) {
        const QVariant& ka = keys[static_cast<std::size_t>(a)];
        const QVariant& kb = keys[static_cast<std::size_t>(b)];
        // Descending swaps the arguments rather than negating the result, so that equal keys still
        // compare as equal and keep their load order. Empty values then come last.
        return ascending ? sort_less(ka, kb) : sort_less(kb, ka);
    });
}
