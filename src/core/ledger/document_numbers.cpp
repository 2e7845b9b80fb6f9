/*
 * Builds stock document numbers from a type prefix, a date-time stamp and, on a clash, further
 * digits, looking candidates up in the documents table. The generator returns a free base
 * untouched; otherwise it tries a longer form, then random suffixes, then a last form it does not
 * look up. Nothing is reserved here: a number is taken only once a document row holds it. The
 * counter lives on the Database object, so calls that share the object share it.
 */
#include "core/ledger/document_numbers.h"

#include "core/base/console.h"
#include "core/db/database.h"

#include <QRandomGenerator>

namespace tarvo {

namespace {

constexpr int COUNTER_MODULUS = 10000;
constexpr int SUFFIX_TRIES = 99;

// The hyphen between date and time matters: the generator splits a base at its hyphens and joins
// the second and third pieces again.
QString time_part(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

}  // namespace

QString document_number_prefix(const QString& doc_type)
{
    static const struct {
        const char* type;
        const char* prefix;
    } prefixes[] = {{"ENTRY", "UL"}, {"EXIT", "IZ"}, {"TRANSFER", "TR"}, {"CORRECTION", "KOR"}, {"COUNT", "PO"}};
    for (const auto& p : prefixes) {
        if (doc_type == QLatin1String(p.type)) {
            return QString::fromLatin1(p.prefix);
        }
    }
    return QStringLiteral("DOC");
}

QString form_document_number(const QString& form_prefix, const QDateTime& now)
{
    return form_prefix + time_part(now);
}

bool document_number_exists(Database& db, const QString& doc_no)
{
    try {
        return !db.execute_query(QStringLiteral("SELECT 1 FROM documents WHERE doc_no = ? LIMIT 1"), {doc_no}).empty();
    } catch (const DatabaseError& error) {
        // Inside a posting the failure must end it; outside one, the UNIQUE rule on doc_no is the
        // last guard when the number is written.
        if (db.transaction_depth() > 0) {
            throw;
        }
        // The caller is told "not taken", so the generator then hands back a number it could not
        // check.
        console_line(QStringLiteral("Error looking up document number %1: %2").arg(doc_no, error.message()));
        return false;
    }
}

QString generate_unique_document_number(Database& db, const QString& doc_type, const QString& base_doc_no)
{
    return generate_unique_document_number(db, doc_type, base_doc_no, QDateTime::currentDateTime());
}

QString generate_unique_document_number(Database& db, const QString& doc_type, const QString& base_doc_no,
                                        const QDateTime& now)
{
    const QString prefix = document_number_prefix(doc_type);
    QString stamp = time_part(now);
    if (!base_doc_no.isEmpty()) {
        if (!document_number_exists(db, base_doc_no)) {
            return base_doc_no;
        }
        // The dialogs' numbers are PREFIX-YYYYMMDD-HHMMSS; keep their date-time.
        const QStringList pieces = base_doc_no.split(QLatin1Char('-'));
        // "UL-20240102-101500" gives the stamp "20240102-101500"; its "UL" is dropped because the
        // prefix follows doc_type. With fewer than three pieces the stamp of `now` stays.
        if (pieces.size() >= 3) {
            stamp = pieces.at(1) + QLatin1Char('-') + pieces.at(2);
        }
    }

    // The last five digits of the epoch milliseconds, so the value repeats every 100 seconds:
    // 1700000012345 gives 12345.
    const qint64 millis = now.toMSecsSinceEpoch() % 100000;
    // Advanced before use, with 9999 followed by 0, so two clashes within the same millisecond
    // still get different numbers.
    db.document_number_counter = (db.document_number_counter + 1) % COUNTER_MODULUS;
    // Built by concatenation: the base's pieces are user text and may hold '%'.
    const QString main_form = prefix + QLatin1Char('-') + stamp + QLatin1Char('-')
                              + QStringLiteral("%1").arg(millis, 5, 10, QLatin1Char('0')) + QLatin1Char('-')
                              + QStringLiteral("%1").arg(db.document_number_counter, 4, 10, QLatin1Char('0'));
    if (!document_number_exists(db, main_form)) {
        return main_form;
    }

    QRandomGenerator* random = QRandomGenerator::global();
    for (int attempt = 0; attempt < SUFFIX_TRIES; ++attempt) {
        // The upper bound is exclusive: the suffix runs from 1000 to 9999.
        const QString candidate = main_form + QLatin1Char('-') + QString::number(random->bounded(1000, 10000));
        if (!document_number_exists(db, candidate)) {
            return candidate;
        }
    }
    // Unchecked: the UNIQUE rule on doc_no stays the last guard.
    return prefix + QLatin1Char('-') + time_part(now) + QLatin1Char('-')
           + QString::number(random->bounded(100000, 1000000));
}

}  // namespace tarvo
