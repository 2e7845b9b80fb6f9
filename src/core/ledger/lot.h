#pragma once

#include <QVariant>

namespace tarvo {

// No value, a blank text and "None" in any letter case all mean "no lot" (an invalid
// QVariant); any other lot comes back trimmed, as text.
QVariant normalize_lot(const QVariant& lot);

}  // namespace tarvo
