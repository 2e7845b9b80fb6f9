// Any bytes as a workbook: the reader returns a table or refuses with a message, nothing else.

#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    read_and_check_xlsx(write_fuzz_input(data, size));
    return 0;
}
