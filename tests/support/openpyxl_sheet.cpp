/*
 * Lets a Python process open the workbook and brings its cells back as JSON. The embedded script
 * gets the path and sheet name as arguments and prints one array of rows, and read_sheet turns
 * each JSON object into a Cell. A failed run marks the current test as failed and returns no rows.
 */
#include "openpyxl_sheet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace openpyxl {

namespace {

// bool is tested before int because Python counts True as an int, which would make it a number
// cell. Formulas are not evaluated: openpyxl returns one as its text, such as =A1+B1, so its kind
// is text.
const char* const SCRIPT = R"(
import sys, json, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb[sys.argv[2]] if sys.argv[2] else wb.worksheets[0]
rows = []
for row in ws.iter_rows():
    out = []
    for c in row:
        v = c.value
        if v is None:
            out.append({"kind": "empty", "format": c.number_format})
        elif isinstance(v, bool):
            out.append({"kind": "text", "text": str(v), "format": c.number_format})
        elif isinstance(v, (int, float)):
            out.append({"kind": "number", "number": v, "format": c.number_format})
        elif isinstance(v, (datetime.datetime, datetime.date)):
            out.append({"kind": "date", "text": v.strftime("%Y-%m-%dT%H:%M:%S"), "format": c.number_format})
        else:
            out.append({"kind": "text", "text": str(v), "format": c.number_format})
    rows.append(out)
print(json.dumps(rows))
)";

}  // namespace

bool available()
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    // Also false when python3 cannot start or the import takes over 30 s.
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

std::vector<std::vector<Cell>> read_sheet(const QString& path, const QString& sheet)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(SCRIPT), path, sheet});
    std::vector<std::vector<Cell>> rows;
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl could not read " << path.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return rows;
    }
    for (const QJsonValue& row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        std::vector<Cell> cells;
        for (const QJsonValue& v : row.toArray()) {
            const QJsonObject o = v.toObject();
            // Keys the script leaves out take defaults, so a date cell has number 0 and a number
            // cell has empty text.
            cells.push_back({o.value(QStringLiteral("kind")).toString(), o.value(QStringLiteral("number")).toDouble(),
                             o.value(QStringLiteral("text")).toString(), o.value(QStringLiteral("format")).toString()});
        }
        rows.push_back(cells);
    }
    return rows;
}

}  // namespace openpyxl
