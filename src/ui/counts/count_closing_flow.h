#pragma once
// Posting a count's differences and closing it, as the count view asks the user along the way:
// lines whose stock moved since they were taken, lines never counted, what was posted and what
// could not be taken from stock.

#include "core/counts/count_correction.h"
#include "core/counts/inventory_count.h"

#include <QObject>
#include <vector>

class QWidget;
namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

class CountClosingFlow : public QObject {
    Q_OBJECT
public:
    // Questions and reports are asked over `window`, which owns the flow.
    CountClosingFlow(tarvo::Database& db, const tarvo::Localization& l10n, QWidget* window);

    // Posts the differences of an open count, as the lines show them; the count stays open.
    void correct(qint64 count_id, const std::vector<tarvo::CountedLine>& lines);
    // Stores the lines as shown, posts their differences and closes the count.
    void close(qint64 count_id, const std::vector<tarvo::CountedLine>& lines);

signals:
    // The count's lines (or only the markings of outdated lines) changed.
    void lines_changed();
    // The count was closed: the count list shows its new status.
    void counts_changed();
    // Documents were posted: the documents list and the stock table show old data.
    void stock_changed();

private:
    // Refuses while a posting runs already (a question of the one running is open).
    bool refuse_while_running();
    // Tells the user what a posting did; `closing` when it closed the count as well.
    void report(const tarvo::CountCorrectionResult& result, bool closing);
    QString shortfall_text(const tarvo::CountShortfall& shortfall) const;

    tarvo::Database& db_;
    const tarvo::Localization& l10n_;
    QWidget* window_;
    bool running_ = false;
};
