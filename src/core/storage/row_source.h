#pragma once
// A result row as the engine holds it, read column by column in place (no copies of the other
// columns). Valid only inside the callback that received it.

#include <QString>
#include <QVariant>

namespace tarvo {

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int column_count() const = 0;
    virtual QString column_name(int column) const = 0;
    virtual bool is_null(int column) const = 0;
    // Numbers and texts convert as Row converts them: NULL reads as 0 or as an empty text.
    virtual qint64 integer(int column) const = 0;
    virtual double real(int column) const = 0;
    virtual QString text(int column) const = 0;
    // As Row holds it: qlonglong, double, QString, QByteArray, or an invalid QVariant for NULL.
    virtual QVariant value(int column) const = 0;
};

// What the core's callbacks receive: a row read in place.
class RowView {
public:
    explicit RowView(const RowSource& source) : source_(source) {}
    bool is_null(int column) const { return source_.is_null(column); }
    qint64 integer(int column) const { return source_.integer(column); }  // NULL reads as 0
    double real(int column) const { return source_.real(column); }        // NULL reads as 0
    QString text(int column) const { return source_.text(column); }       // NULL reads as empty text
    QVariant value(int column) const { return source_.value(column); }    // as Row holds it

private:
    const RowSource& source_;
};

}  // namespace tarvo
