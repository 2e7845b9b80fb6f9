/*
 * Turns server results into the values the rest of the program expects from a row, and turns bound
 * parameters into the arrays libpq takes. PgRow reads libpq's text form and picks the conversion
 * by the column's type id, so a boolean reads as 0 or 1 and a sum of whole numbers as an integer.
 * The less direct cases of integer, real and text go through value, which holds the full set of
 * conversions. In the other direction, BoundValues holds the parameter texts and types_of the type
 * ids, both indexed by parameter position.
 */
#include "core/storage/postgresql/pg_values.h"

#include <cstdlib>

namespace tarvo {

namespace {

bool numeric_type(Oid type)
{
    return type == FLOAT4_OID || type == FLOAT8_OID || type == NUMERIC_OID;
}

// BOOL_OID counts as an integer here, but its text is "t" or "f", which strtoll and strtod would
// read as 0. Callers must therefore treat booleans apart.
bool integer_type(Oid type)
{
    return type == INT8_OID || type == INT2_OID || type == INT4_OID || type == OID_OID || type == BOOL_OID;
}

}  // namespace

int PgRow::column_count() const
{
    return PQnfields(result_);
}

QString PgRow::column_name(int column) const
{
    return QString::fromUtf8(PQfname(result_, column));
}

bool PgRow::is_null(int column) const
{
    return PQgetisnull(result_, row_, column) != 0;
}

qint64 PgRow::integer(int column) const
{
    if (is_null(column)) {
        return 0;
    }
    const Oid type = PQftype(result_, column);
    if (type == BOOL_OID) {
        return raw(column)[0] == 't' ? 1 : 0;
    }
    if (integer_type(type)) {
        return std::strtoll(raw(column), nullptr, 10);
    }
    // NUMERIC, real and text columns take the QVariant conversion; a text that is no number gives
    // 0.
    return value(column).toLongLong();
}

double PgRow::real(int column) const
{
    if (is_null(column)) {
        return 0;
    }
    const Oid type = PQftype(result_, column);
    if (numeric_type(type) || (integer_type(type) && type != BOOL_OID)) {
        return std::strtod(raw(column), nullptr);
    }
    return value(column).toDouble();
}

QString PgRow::text(int column) const
{
    if (is_null(column)) {
        return QString();
    }
    const Oid type = PQftype(result_, column);
    // These types go through value because the server's text differs from the wanted one: a
    // boolean "t" becomes "1", and a NUMERIC "3.50" becomes the double 3.5 and then "3.5".
    if (type == BOOL_OID || type == BYTEA_OID || numeric_type(type)) {
        return value(column).toString();  // as Row::text reads them
    }
    return QString::fromUtf8(raw(column), PQgetlength(result_, row_, column));
}

QVariant PgRow::value(int column) const
{
    if (is_null(column)) {
        return QVariant();
    }
    const char* text = raw(column);
    switch (PQftype(result_, column)) {
    case BOOL_OID:
        return QVariant(static_cast<qlonglong>(text[0] == 't' ? 1 : 0));
    case INT8_OID:
    case INT2_OID:
    case INT4_OID:
    case OID_OID:
        return QVariant(static_cast<qlonglong>(std::strtoll(text, nullptr, 10)));
    case FLOAT4_OID:
    case FLOAT8_OID:
        return QVariant(std::strtod(text, nullptr));
    case NUMERIC_OID: {
        // SUM of whole numbers is a whole number, as in SQLite
        bool whole = false;
        // "12" parses as a whole number and stays an integer; "12.50", or a sum too large for 64
        // bits, fails the parse and becomes a double.
        const qlonglong number = QByteArray(text).toLongLong(&whole);
        return whole ? QVariant(number) : QVariant(std::strtod(text, nullptr));
    }
    case BYTEA_OID: {
        size_t length = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        QByteArray data(reinterpret_cast<const char*>(bytes), static_cast<int>(length));
        // libpq allocated the buffer, so libpq must free it; the QByteArray above already holds
        // its own copy.
        PQfreemem(bytes);
        return QVariant(data);
    }
    default: {
        QString s = QString::fromUtf8(text, PQgetlength(result_, row_, column));
        if (s.isNull()) {
            s = QLatin1String("");  // an empty text is a text, not NULL
        }
        return QVariant(s);
    }
    }
}

// The four arrays run in parallel and get their full size at once. The pointers in `values` lead
// into `data`, so this object must outlive the call that uses them and `data` must not change
// meanwhile.
BoundValues::BoundValues(const Params& params, int count)
    : data(static_cast<std::size_t>(count)), values(static_cast<std::size_t>(count), nullptr),
      lengths(static_cast<std::size_t>(count), 0), formats(static_cast<std::size_t>(count), 0)
{
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // A position beyond the given parameters is bound as NULL.
        const QVariant v = i < params.size() ? params[i] : QVariant();
        switch (param_kind(v)) {
        case ParamKind::Null:
            // The null pointer left in `values` is how libpq is told of NULL; an empty text gets a
            // pointer to an empty string instead.
            continue;
        case ParamKind::Integer:
            data[k] = QByteArray::number(v.toLongLong());
            break;
        case ParamKind::Real:
            // 17 significant digits bring a double back exactly: 0.1 is sent as
            // 0.10000000000000001.
            data[k] = QByteArray::number(v.toDouble(), 'g', 17);
            break;
        case ParamKind::Bytes:
            data[k] = v.toByteArray();
            // Format 1 is binary, where libpq relies on the length, so zero bytes inside the data
            // survive.
            formats[k] = 1;
            break;
        case ParamKind::Text:
            data[k] = v.toString().toUtf8();
            break;
        }
        values[k] = data[k].constData();
        lengths[k] = data[k].size();
    }
}

// The types to give the server when it cannot tell a parameter's type from the statement: whole
// numbers, reals and bytes by their value; texts left to the server; NULL as `null_type`.
std::vector<Oid> types_of(const Params& params, int count, Oid null_type)
{
    // Positions without a value, or with NULL, keep `null_type`.
    std::vector<Oid> types(static_cast<std::size_t>(count), null_type);
    for (int i = 0; i < count && i < params.size(); ++i) {
        const QVariant& v = params[i];
        if (is_sql_null(v)) {
            continue;
        }
        Oid type = 0;
        switch (param_kind(v)) {
        case ParamKind::Integer:
            type = INT8_OID;
            break;
        case ParamKind::Real:
            type = FLOAT8_OID;
            break;
        case ParamKind::Bytes:
            type = BYTEA_OID;
            break;
        case ParamKind::Text:
            // Type 0 lets the server infer the type. For 5, "x" and NULL the result is {20, 0, 0}
            // with a `null_type` of 0, and {20, 25, 25} with TEXT_OID.
            type = null_type == TEXT_OID ? static_cast<Oid>(TEXT_OID) : Oid{0};
            break;
        case ParamKind::Null:
            continue;
        }
        types[static_cast<std::size_t>(i)] = type;
    }
    return types;
}

}  // namespace tarvo
