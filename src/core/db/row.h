#pragma once
// One result row: values keep SQLite's storage class (qlonglong, double, QString, QByteArray),
// and a NULL is an invalid QVariant. Readable by column name or by position.

#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>
#include <vector>

namespace tarvo {

class Row {
public:
    Row() = default;
    Row(std::shared_ptr<const QStringList> columns, QVector<QVariant> values)
        : columns_(std::move(columns)), values_(std::move(values))
    {
    }

    // The value of a column; an invalid QVariant when the column is absent or holds NULL.
    QVariant value(const QString& column) const
    {
        const int i = index_of(column);
        return i < 0 ? QVariant() : values_.at(i);
    }
    QVariant value(int position) const
    {
        return position >= 0 && position < values_.size() ? values_.at(position) : QVariant();
    }
    QVariant operator[](const QString& column) const { return value(column); }
    QVariant operator[](int position) const { return value(position); }

    bool contains(const QString& column) const { return index_of(column) >= 0; }
    // True when the column holds SQL NULL (or is absent).
    bool is_null(const QString& column) const { return !value(column).isValid(); }

    const QStringList& columns() const
    {
        static const QStringList none;
        return columns_ ? *columns_ : none;
    }
    int size() const { return values_.size(); }
    const QVector<QVariant>& values() const { return values_; }

    // Convenience readers; NULL reads as 0 / empty text.
    qint64 integer(const QString& column) const { return value(column).toLongLong(); }
    double real(const QString& column) const { return value(column).toDouble(); }
    QString text(const QString& column) const { return value(column).toString(); }

private:
    int index_of(const QString& column) const { return columns_ ? columns_->indexOf(column) : -1; }

    std::shared_ptr<const QStringList> columns_;
    QVector<QVariant> values_;
};

using Rows = std::vector<Row>;
using Params = QVariantList;

// SQL NULL is an invalid QVariant; a null QString bound as a parameter is NULL as well.
inline bool is_sql_null(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// How a parameter is bound, whatever the engine: by the kind of value it holds.
enum class ParamKind { Null, Integer, Real, Bytes, Text };
inline ParamKind param_kind(const QVariant& v)
{
    if (is_sql_null(v)) {
        return ParamKind::Null;
    }
    switch (static_cast<QMetaType::Type>(v.type())) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return ParamKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return ParamKind::Real;
    case QMetaType::QByteArray:
        return ParamKind::Bytes;
    default:
        return ParamKind::Text;
    }
}

// A nullable column's value: nothing for NULL.
inline std::optional<qint64> optional_id(const QVariant& v)
{
    return is_sql_null(v) ? std::nullopt : std::optional<qint64>(v.toLongLong());
}
inline std::optional<double> optional_real(const QVariant& v)
{
    return is_sql_null(v) ? std::nullopt : std::optional<double>(v.toDouble());
}

}  // namespace tarvo
