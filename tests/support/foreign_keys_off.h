#pragma once
// Lets a test leave rows that refer to nothing, as a file written with foreign keys off has them.

#include <QString>
#include <vector>

namespace tarvo {
class Database;
}

// While it lives the database accepts rows whose references are broken. A SQLite file has its
// foreign keys turned off (call outside a transaction); on a server the schema's foreign keys
// are dropped and come back at the end for new rows only (the rows left broken stay), which is
// what a file with its foreign keys on again is like.
class ForeignKeysOff {
public:
    explicit ForeignKeysOff(tarvo::Database& db);
    ~ForeignKeysOff();
    ForeignKeysOff(const ForeignKeysOff&) = delete;
    ForeignKeysOff& operator=(const ForeignKeysOff&) = delete;

private:
    struct Constraint {
        QString table;
        QString referred;  // the table it refers to
        QString name;
        QString definition;
    };
    tarvo::Database& db_;
    std::vector<Constraint> dropped_;
};
