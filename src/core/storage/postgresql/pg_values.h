#pragma once
// Values between the program and the server: a result row read as SQLite's rows read, and the
// parameters of a statement in the server's text form.

#include "core/db/row.h"
#include "core/storage/row_source.h"

#include <libpq-fe.h>
#include <vector>

namespace tarvo {

// The server's type ids (pg_type.oid) of the values the program reads and binds.
enum : Oid {
    BOOL_OID = 16,
    BYTEA_OID = 17,
    INT8_OID = 20,
    INT2_OID = 21,
    INT4_OID = 23,
    TEXT_OID = 25,
    OID_OID = 26,
    FLOAT4_OID = 700,
    FLOAT8_OID = 701,
    NUMERIC_OID = 1700,
};

// One row of a result, read in place.
class PgRow : public RowSource {
public:
    PgRow(PGresult* result, int row) : result_(result), row_(row) {}
    int column_count() const override;
    QString column_name(int column) const override;
    bool is_null(int column) const override;
    qint64 integer(int column) const override;
    double real(int column) const override;
    QString text(int column) const override;
    QVariant value(int column) const override;

private:
    const char* raw(int column) const { return PQgetvalue(result_, row_, column); }

    PGresult* result_;
    int row_;
};

// The values of one statement, in the server's text form (bytes in binary form).
struct BoundValues {
    std::vector<QByteArray> data;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;

    BoundValues(const Params& params, int count);
};

// The types to give the server when it cannot tell a parameter's type from the statement: whole
// numbers, reals and bytes by their value; texts left to the server; NULL as `null_type`.
std::vector<Oid> types_of(const Params& params, int count, Oid null_type);

}  // namespace tarvo
