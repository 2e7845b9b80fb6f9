// Items, warehouses and locations, and the texts of refused deletes.

#include "core/base/translation_rows.h"

namespace tarvo {

const TextRows& master_data_text_rows()
{
    static const TextRows rows{};
    return rows;
}

}  // namespace tarvo
