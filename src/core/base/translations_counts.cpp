// Inventory counts and the aging report.

#include "core/base/translation_rows.h"

namespace tarvo {

const TextRows& counts_text_rows()
{
    static const TextRows rows{};
    return rows;
}

}  // namespace tarvo
