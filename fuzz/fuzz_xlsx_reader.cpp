// Any bytes as a workbook: the reader returns a table or refuses with a message, nothing else.

#include "core/xlsx_reader.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = write_fuzz_input(data, size);
    // Smaller bounds than the program's, so that one input cannot take seconds.
    tarvo::XlsxReadLimits limits;
    limits.max_uncompressed_bytes = 8LL * 1024 * 1024;
    limits.max_rows = 20000;
    try {
        const tarvo::XlsxTable table = tarvo::read_xlsx(path, limits);
        for (const tarvo::XlsxRecord& record : table.records) {
            if (record.cells.size() != table.header.size() || record.row_number < 1) {
                std::fprintf(stderr, "record of row %d has %d cells for %d columns\n", record.row_number,
                             record.cells.size(), table.header.size());
                std::abort();
            }
        }
    } catch (const tarvo::XlsxError& error) {
        if (error.message().trimmed().isEmpty()) {
            unclear_refusal("read_xlsx");
        }
    }
    return 0;
}
