// Outputs that grow with the data: labels of many stock lines.

#include "bench_scenarios.h"

#include "core/db/database.h"
#include "core/printing/label_pdf.h"

#include <QFileInfo>

namespace bench {

std::vector<Result> labels(tarvo::Database& db, int runs)
{
    // The first thousand stock lines as the label dialog hands them over.
    std::vector<tarvo::LabelLine> lines;
    // One row for each item, warehouse, location and lot, with the quantity left summed over its
    // layers. The left join keeps stock that has no location, which an inner join would drop.
    // Without an ORDER BY, the database decides which thousand groups come back.
    db.for_each_row(QStringLiteral("SELECT i.code, i.name, w.name AS wh, l.code AS loc, sl.lot, "
                                   "SUM(sl.qty_in - sl.qty_out) AS qty FROM stock_layers sl "
                                   "JOIN items i ON i.id = sl.item_id JOIN warehouses w ON w.id = sl.wh_id "
                                   "LEFT JOIN locations l ON l.id = sl.loc_id WHERE sl.qty_out < sl.qty_in "
                                   "GROUP BY sl.item_id, sl.wh_id, sl.loc_id, sl.lot LIMIT 1000"),
                    {}, [&lines](const tarvo::Row& row) {
                        tarvo::LabelItem item;
                        item.code = row.text(QStringLiteral("code"));
                        item.name = row.text(QStringLiteral("name"));
                        item.warehouse = row.text(QStringLiteral("wh"));
                        item.location = row.text(QStringLiteral("loc"));
                        item.lot = row.text(QStringLiteral("lot"));
                        item.quantity = row.real(QStringLiteral("qty"));
                        lines.push_back(tarvo::label_line_from_item(item));
                    });
    // With no stock there is nothing to print, so the scenario gives no result instead of timing
    // an empty PDF.
    if (lines.empty()) {
        return {};
    }
    Timings times;
    qint64 bytes = 0;
    for (int r = 0; r < runs; ++r) {
        // Reading the lines is already done, so just the PDF is timed. `bytes` is overwritten by
        // each run and ends as the size of the last PDF.
        times.time([&] { bytes = tarvo::generate_labels_pdf(lines, QStringLiteral("Bin"), 1).size(); });
    }
    // The size is divided as whole numbers, so 2,047 bytes show as 1 kB.
    return {{QStringLiteral("labels PDF, %1 stock lines").arg(lines.size()), median(times.wall), std::nullopt,
             peak_rss_kb(),
             QStringLiteral("%1 kB; goal <= 500 ms for 1,000; %2").arg(bytes / 1024).arg(times.cpu_note())}};
}

}  // namespace bench
