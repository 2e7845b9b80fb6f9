// delete-document: the deletion of a document with the reversal of its stock effect.

#include "cli_command.h"
#include "cli_lookup.h"
#include "core/base/rights.h"
#include "core/db/database.h"
#include "core/ledger/document_queries.h"
#include "core/ledger/reversal.h"

using namespace tarvo;

namespace {

// The word the documents view uses for a type in its deletion messages.
QString document_word(const QString& doc_type)
{
    // Matches the stored type exactly, case included; any other type falls through to the general
    // word at the end, so the result is never empty.
    if (doc_type == QLatin1String("ENTRY")) {
        return QStringLiteral("ulaz");
    }
    if (doc_type == QLatin1String("EXIT")) {
        return QStringLiteral("izlaz");
    }
    if (doc_type == QLatin1String("TRANSFER")) {
        return QStringLiteral("transfer");
    }
    if (doc_type == QLatin1String("CORRECTION")) {
        return QStringLiteral("korekcioni dokument");
    }
    return QStringLiteral("dokument");
}

// Used twice below: when the lookup finds nothing, and when the document is gone by the time it is
// deleted.
const QString NOT_FOUND = QStringLiteral("Dokument nije pronađen!");

// Resolves the number to an id and type, then deletes by those. The number is used as typed,
// without trimming.
int run_delete_document(const CliContext& context)
{
    context.args.expect_positional(1, 1);
    const QString doc_no = context.args.positional().constFirst();
    const std::unique_ptr<Database> db = open_database(context.db_path);
    const std::optional<DocumentRef> document = find_document_by_number(*db, doc_no);
    if (!document) {
        throw CliFailure(NOT_FOUND);
    }
    const QString doc_type = document->doc_type;
    const DocumentDeletion deletion = delete_document(*db, document->id, doc_type);
    switch (deletion.status) {
    case DocumentDeletion::Status::Deleted: {
        QString word = document_word(doc_type);
        // Capitalises the word to open the sentence: "izlaz" becomes "Izlaz je uspešno obrisan!".
        // Indexing the first letter is valid because document_word never returns empty text.
        word[0] = word[0].toUpper();
        print_out(word + QStringLiteral(" je uspešno obrisan!"));
        // The later documents that took their stock again, with their old and new values.
        for (const CostChange& change : deletion.cost_changes) {
            print_out(cost_change_text(change));
        }
        return 0;
    }
    case DocumentDeletion::Status::NotFound:
        throw CliFailure(NOT_FOUND);
    // The only status that leaves the switch, so the throw below it always speaks of a failed
    // deletion.
    case DocumentDeletion::Status::Failed:
        break;
    }
    // The right decides the wording of a refusal and is the same one the command declares in
    // document_commands.
    throw CliFailure(QStringLiteral("Greška pri brisanju: ")
                     + refusal_text(deletion.kind, deletion.message, Right::DeleteDocuments));
}

}  // namespace

std::vector<CliCommand> document_commands()
{
    return {
        {QStringLiteral("delete-document"),
         QStringLiteral("NUMBER"),
         QStringLiteral("delete a document and reverse its stock effect"),
         QStringLiteral("Deletes the document with this number, its lines and its stock effect in one transaction;\n"
                        "refused (nothing changes) when stock it created has been used since."),
         {},
         run_delete_document,
         Right::DeleteDocuments},
    };
}
