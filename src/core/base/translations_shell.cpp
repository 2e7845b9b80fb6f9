// The window frame, the stock view, settings, backup, spreadsheet exchange and labels.

#include "core/base/translation_rows.h"

namespace tarvo {

const TextRows& shell_text_rows()
{
    static const TextRows rows{};
    return rows;
}

}  // namespace tarvo
