#pragma once
// The rows of the text table, one file per part of the window, so that each part keeps its own
// texts beside the others. translations.cpp joins them into one table per language.

#include <vector>

namespace tarvo {

// One row per key: Serbian, English, Spanish, German, Chinese (UTF-8). Every language holds every
// key; a key is unique across all the files.
struct TextRow {
    const char* key;
    const char* sr;
    const char* en;
    const char* es;
    const char* de;
    const char* zh;
};

using TextRows = std::vector<TextRow>;

const TextRows& common_text_rows();       // translations.cpp: navigation, fields, shared words
const TextRows& shell_text_rows();        // the window frame, stock view, settings, backup, spreadsheets, labels
const TextRows& documents_text_rows();    // documents list, posting forms, document view
const TextRows& counts_text_rows();       // inventory counts and the aging report
const TextRows& master_data_text_rows();  // items, warehouses, locations; refused deletes
const TextRows& reports_text_rows();      // expiry, the reorder list, dead-stock actions
const TextRows& exchange_text_rows();     // the refusals of a spreadsheet import
const TextRows& history_text_rows();      // stock card, stock at a date, change log
const TextRows& keyboard_text_rows();     // form lines, scans, the count's scan field, the help page
const TextRows& server_text_rows();       // a database on a server: connecting, making it ready, moving data in
const TextRows& rights_text_rows();       // what a server role may not do

}  // namespace tarvo
