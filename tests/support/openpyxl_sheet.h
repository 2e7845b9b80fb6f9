#pragma once
// Reads a written workbook back with openpyxl (python3), so tests see the cells as another
// spreadsheet program does: their kind, value and number format.

#include <QString>
#include <vector>

namespace openpyxl {

struct Cell {
    QString kind;  // "number", "date", "text" or "empty"
    double number = 0;
    QString text;  // a text cell's text, or a date as YYYY-MM-DDTHH:MM:SS
    QString format;
};

bool available();

// Every row of a sheet (the first one when sheet is empty), the header row included.
std::vector<std::vector<Cell>> read_sheet(const QString& path, const QString& sheet = QString());

}  // namespace openpyxl

// Skips the current test when python3 with openpyxl is missing.
#define REQUIRE_OPENPYXL()                                                                                             \
    do {                                                                                                               \
        if (!openpyxl::available()) {                                                                                  \
            GTEST_SKIP() << "python3-openpyxl is not installed";                                                       \
        }                                                                                                              \
    } while (false)
