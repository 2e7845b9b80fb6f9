#pragma once
// Lines of the posting requests, built in one call for the fixtures of the tests.

#include "core/ledger/posting.h"

// A receipt line priced in RSD.
inline tarvo::EntryLine entry_line(qint64 item, double qty, double price, const QVariant& lot, const QVariant& expiry)
{
    tarvo::EntryLine line;
    line.item_id = item;
    line.qty = qty;
    line.unit_price = price;
    line.currency = QStringLiteral("RSD");
    line.lot = lot;
    line.expiry_date = expiry;
    return line;
}

inline tarvo::IssueLine issue_line(qint64 item, double qty, const QVariant& lot)
{
    tarvo::IssueLine line;
    line.item_id = item;
    line.qty = qty;
    line.lot = lot;
    return line;
}
