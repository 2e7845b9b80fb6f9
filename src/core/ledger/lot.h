#pragma once
// The one rule of "no lot". Every write stores no lot as NULL (normalize_lot); rows of older
// files or imports may still hold an empty text or "None" in any letter case, and every read
// takes those as no lot too (TARVO_NO_LOT).

#include <QVariant>

namespace tarvo {

// No value, a blank text and "None" in any letter case all mean "no lot" (an invalid
// QVariant, stored as NULL); any other lot comes back trimmed, as text.
QVariant normalize_lot(const QVariant& lot);

// The lot as a key for comparing places: the trimmed lot, or an empty text for no lot.
QString lot_key(const QVariant& lot);

}  // namespace tarvo

// SQL: true when the row's stored lot means "no lot" (alias = the table's alias).
#define TARVO_NO_LOT(alias) "(" alias ".lot IS NULL OR TRIM(" alias ".lot) = '' OR LOWER(TRIM(" alias ".lot)) = 'none')"

// SQL: the stored lot as lot_key gives it (an empty text for no lot).
#define TARVO_LOT_KEY(alias) "(CASE WHEN " TARVO_NO_LOT(alias) " THEN '' ELSE TRIM(" alias ".lot) END)"
