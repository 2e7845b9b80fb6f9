/*
 * Leads the user through posting a count's differences and closing the count. correct and close
 * each repeat their core call in a loop: when the outcome needs consent, the user is asked, the
 * matching option is switched on and the call is made again, until it succeeds, fails or is
 * declined. running_ keeps a second posting from starting during one that has set it. report then
 * tells what was posted, and signals tell the view which of its data to reload. Database errors
 * are logged to the console, and those that end the flow are also shown to the user.
 */
#include "ui/counts/count_closing_flow.h"

#include "core/base/console.h"
#include "core/base/formatting.h"
#include "core/base/localization.h"
#include "core/counts/count_closing.h"
#include "core/db/database.h"
#include "core/ledger/master_data.h"
#include "core/base/rights.h"
#include "ui/counts/count_failure_text.h"
#include "ui/widgets/prompts.h"

#include <QWidget>

namespace {

// A line without a location gets a worded substitute; the lot is added only when there is one.
QString place_text(const tarvo::OutdatedCountLine& line, const tarvo::Localization& l10n)
{
    const QString place = line.loc_code.isEmpty() ? l10n.get(QStringLiteral("count_no_location")) : line.loc_code;
    // Both values go into one arg call, so a "%2" inside a location code is not taken for a place
    // marker. The other texts with several values do the same.
    return line.lot.isEmpty() ? place : l10n.get(QStringLiteral("count_place_lot")).arg(place, line.lot);
}

// Builds the intro, one row per outdated line with its recorded and its present quantity, and the
// closing question after a blank line.
QString outdated_question(const std::vector<tarvo::OutdatedCountLine>& lines, const tarvo::Localization& l10n)
{
    QString text = l10n.get(QStringLiteral("count_outdated_intro"));
    for (const tarvo::OutdatedCountLine& line : lines) {
        text += QLatin1Char('\n')
                + l10n.get(QStringLiteral("count_outdated_line"))
                      .arg(line.item_code, place_text(line, l10n), tarvo::format_quantity(line.system_qty),
                           tarvo::format_quantity(line.now_qty));
    }
    return text + QStringLiteral("\n\n") + l10n.get(QStringLiteral("count_outdated_question"));
}

QString posted_text(const tarvo::CountCorrectionResult& result, const tarvo::Localization& l10n)
{
    QStringList created;
    for (const tarvo::CountDocument& document : result.documents) {
        created << document.doc_type + QLatin1Char(' ') + document.doc_no;
    }
    // No documents means there was nothing to post, which gets its own sentence instead of an
    // empty list.
    return created.isEmpty()
               ? l10n.get(QStringLiteral("count_nothing_to_post"))
               : l10n.get(QStringLiteral("count_documents_created")).arg(created.join(QStringLiteral(", ")));
}

// Clears the flag however the posting ends.
class FlagReset {
public:
    // Sets the flag for the lifetime of the object, so early returns and exceptions clear it too.
    // Copying is forbidden because the copy's destructor would clear the flag while the original
    // still stands for a running posting.
    explicit FlagReset(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagReset() { flag_ = false; }
    FlagReset(const FlagReset&) = delete;
    FlagReset& operator=(const FlagReset&) = delete;

private:
    bool& flag_;
};

}  // namespace

// The window becomes the QObject parent and deletes the flow. The database and the localization
// are held by reference and must outlive it.
CountClosingFlow::CountClosingFlow(tarvo::Database& db, const tarvo::Localization& l10n, QWidget* window)
    : QObject(window), db_(db), l10n_(l10n), window_(window)
{
}

// Returns true, after telling the user, when the caller must stop.
bool CountClosingFlow::refuse_while_running()
{
    if (running_) {
        prompts::warning(window_, l10n_.get(QStringLiteral("warning")),
                         l10n_.get(QStringLiteral("count_correction_running")));
    }
    return running_;
}

void CountClosingFlow::correct(qint64 count_id, const std::vector<tarvo::CountedLine>& lines)
{
    if (refuse_while_running()) {
        return;
    }
    // Held until the method returns, so also while the question about outdated lines is open and
    // while the result is reported.
    const FlagReset running(running_);
    tarvo::CountCorrectionResult result;
    // Starts false, so the first pass stops at outdated lines and lists them. A yes sets it, and
    // the next pass sends the lines and posts again with the user's consent.
    bool refresh = false;
    for (;;) {
        try {
            // What the table shows is what gets posted.
            tarvo::recalc_count_lines(db_, lines);
            result = tarvo::post_count_correction(db_, count_id, refresh);
        } catch (const tarvo::DatabaseError& error) {
            tarvo::console_line(QStringLiteral("Error creating correction: ") + error.message());
            prompts::critical(window_, l10n_.get(QStringLiteral("error")),
                              l10n_.get(QStringLiteral("count_error_correction"))
                                  .arg(count_failure_text(error, tarvo::Right::ManageCounts, l10n_)));
            return;
        }
        if (result.outcome != tarvo::CountCorrectionResult::Outcome::Outdated) {
            break;
        }
        if (!prompts::question(window_, l10n_.get(QStringLiteral("count_outdated_title")),
                               outdated_question(result.outdated, l10n_))) {
            emit lines_changed();  // shows which lines are outdated
            return;
        }
        refresh = true;
    }
    // Each outcome except Outdated arrives here. The false says that the count was not closed,
    // which only changes the title of the message when nothing was posted.
    report(result, false);
    emit lines_changed();
}

// Checks first for a closed or an empty count, so that the user is not asked to confirm something
// pointless. close_count can still report both, since the count may change while the question is
// open; the switch after the loop handles that.
void CountClosingFlow::close(qint64 count_id, const std::vector<tarvo::CountedLine>& lines)
{
    const QString finalized = l10n_.get(QStringLiteral("count_already_closed"));
    try {
        const std::optional<tarvo::CountHeader> header = tarvo::get_count(db_, count_id);
        if (header && header->status == tarvo::COUNT_CLOSED) {
            prompts::warning(window_, l10n_.get(QStringLiteral("warning")), finalized);
            return;
        }
    } catch (const tarvo::DatabaseError& error) {
        // A failed read does not end the flow: if the count is closed after all, the AlreadyClosed
        // outcome catches it below.
        tarvo::console_line(QStringLiteral("Error reading count status: ") + error.message());
    }
    try {
        if (tarvo::count_line_total(db_, count_id) == 0) {
            prompts::warning(window_, l10n_.get(QStringLiteral("warning")),
                             l10n_.get(QStringLiteral("count_no_lines")));
            return;
        }
        // Closing posts documents: the safe answer is the default.
        if (!prompts::question(window_, l10n_.get(QStringLiteral("count_finalize_title")),
                               l10n_.get(QStringLiteral("count_finalize_question")), false)) {
            return;
        }
        // Tested after the confirmation, immediately before the work starts.
        if (refuse_while_running()) {
            return;
        }
        tarvo::CountClosing closing;
        // Lives outside the loop so that consents add up. For example, the first pass reports 3
        // uncounted lines and a yes sets uncounted_as_zero; the second reports outdated lines and
        // a yes sets refresh_outdated; the third carries both.
        tarvo::CountClosingOptions options;
        for (;;) {
            {
                const FlagReset running(running_);
                try {
                    // What the table shows is what gets stored and posted.
                    closing = tarvo::close_count(db_, count_id, lines, options);
                } catch (const tarvo::DatabaseError& error) {
                    // Caught here and not by the outer handler, so that a failed posting gets its
                    // own wording; the outer one serves the steps before and after the loop.
                    tarvo::console_line(QStringLiteral("Error closing count: ") + error.message());
                    prompts::critical(window_, l10n_.get(QStringLiteral("error")),
                                      l10n_.get(QStringLiteral("count_error_correction"))
                                          .arg(count_failure_text(error, tarvo::Right::ManageCounts, l10n_)));
                    return;  // nothing was posted; the count stays open as it was
                }
            }
            if (closing.outcome == tarvo::CountClosing::Outcome::Uncounted) {
                if (!prompts::question(window_, l10n_.get(QStringLiteral("count_uncounted_title")),
                                       l10n_.get(QStringLiteral("count_uncounted_question")).arg(closing.uncounted),
                                       false)) {
                    return;
                }
                options.uncounted_as_zero = true;
                continue;
            }
            if (closing.outcome == tarvo::CountClosing::Outcome::Outdated) {
                if (!prompts::question(window_, l10n_.get(QStringLiteral("count_outdated_title")),
                                       outdated_question(closing.correction.outdated, l10n_), false)) {
                    emit lines_changed();  // shows which lines are outdated
                    return;
                }
                options.refresh_outdated = true;
                continue;
            }
            break;
        }
        // Uncounted and Outdated cannot arrive here, as the loop either repeats or returns for
        // them. AlreadyClosed and NoLines return before counts_changed.
        switch (closing.outcome) {
        case tarvo::CountClosing::Outcome::AlreadyClosed:
            prompts::warning(window_, l10n_.get(QStringLiteral("warning")), finalized);
            return;
        case tarvo::CountClosing::Outcome::NoLines:
            prompts::warning(window_, l10n_.get(QStringLiteral("warning")),
                             l10n_.get(QStringLiteral("count_no_lines")));
            return;
        case tarvo::CountClosing::Outcome::Closed:
            report(closing.correction, true);
            break;
        default:
            break;
        }
        // Sent after report, so when documents were posted stock_changed goes out first.
        emit counts_changed();
    } catch (const tarvo::DatabaseError& error) {
        tarvo::console_line(QStringLiteral("Error closing count: ") + error.message());
        prompts::critical(window_, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("count_error_finalizing"))
                              .arg(count_failure_text(error, tarvo::Right::ManageCounts, l10n_)));
    }
}

void CountClosingFlow::report(const tarvo::CountCorrectionResult& result, bool closing)
{
    using Outcome = tarvo::CountCorrectionResult::Outcome;
    switch (result.outcome) {
    // No message for these two: the callers deal with outdated lines by their question before they
    // report.
    case Outcome::CountMissing:
    case Outcome::Outdated:
        return;
    // Nothing to post is still a success when the count was closed by it; otherwise it is only a
    // piece of information.
    case Outcome::NothingPosted:
        prompts::information(
            window_, closing ? l10n_.get(QStringLiteral("success")) : l10n_.get(QStringLiteral("count_info_title")),
            posted_text(result, l10n_));
        return;
    case Outcome::Posted:
        break;
    }
    // One warning for each quantity that could not be taken from stock, ahead of the message about
    // the documents.
    for (const tarvo::CountShortfall& shortfall : result.shortfalls) {
        prompts::warning(window_, l10n_.get(QStringLiteral("warning")), shortfall_text(shortfall));
    }
    prompts::information(window_, l10n_.get(QStringLiteral("success")), posted_text(result, l10n_));
    // Reached only after a real posting, since the other outcomes have returned.
    emit stock_changed();
}

QString CountClosingFlow::shortfall_text(const tarvo::CountShortfall& shortfall) const
{
    const QString none = l10n_.get(QStringLiteral("count_none"));
    const QString lot = tarvo::is_sql_null(shortfall.lot) ? none : shortfall.lot.toString();
    QString location = none;
    if (shortfall.loc_id) {
        // The posting is already done by now, so an error from this lookup must not escape: close
        // would report it as a failure to close the count. Location 7 with the code "A-01" reads
        // "A-01", and "7" when its record is gone or cannot be read.
        try {
            const std::optional<tarvo::LocationRecord> found = tarvo::load_location(db_, *shortfall.loc_id);
            location = found ? found->code : QString::number(*shortfall.loc_id);
        } catch (const tarvo::DatabaseError& error) {
            // The message still names the place, by its number.
            location = QString::number(*shortfall.loc_id);
            tarvo::console_line(QStringLiteral("Error loading a location: ") + error.message());
        }
    }
    return l10n_.get(QStringLiteral("count_shortfall"))
        .arg(tarvo::format_quantity(shortfall.missing), shortfall.item_code, location, lot);
}
