#pragma once
// The program's statements are written once, in forms SQLite reads; what the server reads
// differently is rewritten here, outside literals and quoted names: `?` and `?N` parameters
// become `$N`, SQLite's null-safe `a IS b` the server's
// `IS NOT DISTINCT FROM`, `x GLOB 'pattern'` SIMILAR TO,
// SQLite's planner hint `CROSS JOIN … ON` a plain join, `date(…)` the schema's tarvo_date(…), CURRENT_TIMESTAMP the program's UTC
// text of the moment (the functions of the server's schema answer the rest).

#include <QString>
#include <vector>

namespace tarvo {

struct PgStatement {
    QString text;                 // as the server reads it
    int parameters = 0;           // the highest $N
    bool writes = false;          // not a plain read
    bool makes_schema = false;    // creates, drops or alters part of the schema
    bool inserts = false;         // an INSERT, whose new id the program may ask
    bool returns_rows = false;    // ends in RETURNING or reads
    std::vector<QString> tables;  // it writes, its triggers' tables included
};

PgStatement translate_for_server(const QString& sql);

// A name the server reads as it is written ("…", quotes doubled).
QString quoted_identifier(const QString& name);

// Splits a script into its statements (at semicolons outside literals, quoted names, comments
// and dollar-quoted bodies).
std::vector<QString> split_script(const QString& script);

}  // namespace tarvo
