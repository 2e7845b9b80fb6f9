#pragma once
// The checks a posting form makes before anything is written, shared by every way of posting
// (the dialogs and the command line) so that both refuse the same documents with the same words.

#include "core/base/localization.h"
#include "core/ledger/posting.h"

#include <QString>

namespace tarvo {

// Each returns the message to show in the language of l10n (Serbian by default), or an empty
// text when the document may be posted. The number is checked as given (callers pass it
// trimmed); a warehouse id of 0 means none chosen.
QString entry_form_problem(const EntryRequest& request, const Localization& l10n = serbian_localization());
QString exit_form_problem(const ExitRequest& request, const Localization& l10n = serbian_localization());
QString transfer_form_problem(const TransferRequest& request, const Localization& l10n = serbian_localization());

// "Broj dokumenta "{doc_no}" već postoji u sistemu."
QString document_number_taken_text(const QString& doc_no, const Localization& l10n = serbian_localization());

}  // namespace tarvo
