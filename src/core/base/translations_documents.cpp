// The documents list, the posting forms and the document view.

#include "core/base/translation_rows.h"

namespace tarvo {

const TextRows& documents_text_rows()
{
    static const TextRows rows{};
    return rows;
}

}  // namespace tarvo
