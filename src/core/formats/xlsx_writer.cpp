/*
 * Builds a workbook with libxlsxwriter in a temporary file beside the target and renames it into
 * place at the end. The constructor opens the temporary file, add_sheet() makes a sheet current
 * and writes its header, and add_row() appends to that sheet. Rows and headers both go through
 * Impl::write_cell(), which chooses the cell kind and notes cells whose stored content must be
 * corrected later. finish() closes the library's workbook, applies those corrections to the
 * written file, syncs it and renames it. Until the rename succeeds, discard() is the way out that
 * removes the temporary file.
 */
#include "core/formats/xlsx_writer.h"

#include "core/base/file_targets.h"
#include "core/db/row.h"
#include "core/formats/xlsx_cell_fixes.h"
#include "core/formats/xlsx_cells.h"
#include "core/formats/xlsx_sheet.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace tarvo {

namespace {

QString writer_error(lxw_error code)
{
    return QString::fromUtf8(lxw_strerror(code));
}

// Readers turn _xHHHH_ into the character HHHH. The writer library escapes control
// characters that way but leaves such a sequence typed by a user as it is, so its underscore
// is escaped here to come back unchanged.
QString protect_escapes(const QString& text)
{
    if (!text.contains(QLatin1String("_x"), Qt::CaseInsensitive)) {
        return text;
    }
    static const QRegularExpression escape(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    QString result = text;
    // For example, a typed _x0041_ is stored as _x005F_x0041_; a reader turns _x005F_ back into an
    // underscore and goes on after it, which gives _x0041_ again instead of the letter A.
    result.replace(escape, QStringLiteral("_x005F_\\1"));
    return result;
}

QString text_of(const QVariant& value)
{
    // QVariant::type() returns the same ids under another enum, so the cast allows the QMetaType
    // names here. Dates and times get fixed patterns, so the text does not vary with the user's
    // locale.
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return value.toString();
    }
}

bool is_number(const QVariant& value)
{
    // Bool is absent on purpose of order: write_cell() has already handled it as a boolean cell
    // before it asks this.
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The permission bits a newly created file would get, so the finished workbook does not keep
// the private bits of its temporary file.
QFileDevice::Permissions default_file_permissions()
{
#ifdef Q_OS_UNIX
    // umask can be read only by setting it, so it is set to 0 and put back at once with the next
    // call.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 this gives 0644: the owner reads and writes, group and others read.
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions permissions;
    if (mode & S_IRUSR)
        permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR)
        permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP)
        permissions |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP)
        permissions |= QFileDevice::WriteGroup;
    if (mode & S_IROTH)
        permissions |= QFileDevice::ReadOther;
    if (mode & S_IWOTH)
        permissions |= QFileDevice::WriteOther;
    return permissions;
#else
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
#endif
}

}  // namespace

// State shared by the writer's methods. A null workbook means it has been closed, a null sheet
// that none has been added yet; finished turns true only after the rename.
struct XlsxWriter::Impl {
    QString target;
    QString temp_path;
    lxw_workbook* workbook = nullptr;
    lxw_format* header_format = nullptr;
    QHash<QString, lxw_format*> number_formats;  // the library owns them
    lxw_worksheet* sheet = nullptr;
    // Zero-based, as the library counts rows; index 0 is the header, so data begins at 1.
    lxw_row_t next_row = 0;
    QStringList sheet_names;
    // The last list belongs to the current sheet, because add_sheet() appends one for each sheet
    // it creates.
    std::vector<std::vector<XlsxCellFix>> fixes;  // per sheet
    bool finished = false;

    // Closes the library's workbook (which writes the temporary file) and returns its result.
    lxw_error close_workbook()
    {
        // workbook_close() frees the workbook, so the pointer is cleared whatever the result. A
        // second call then does nothing and reports no error, which lets discard() run after a
        // failed close.
        lxw_error rc = LXW_NO_ERROR;
        if (workbook != nullptr) {
            rc = workbook_close(workbook);
            workbook = nullptr;
        }
        return rc;
    }

    // Drops the unfinished workbook and its file. Closing comes first because it writes the
    // temporary file; removing the file earlier would let it reappear. Clearing the path makes a
    // repeated call harmless.
    void discard()
    {
        close_workbook();
        if (!temp_path.isEmpty()) {
            QFile::remove(temp_path);
            temp_path.clear();
        }
    }

    void check(lxw_error rc, lxw_row_t row, int column)
    {
        // Row and column are zero-based here, and the message counts from 1 as a spreadsheet user
        // does.
        if (rc != LXW_NO_ERROR) {
            throw XlsxError(QStringLiteral("Cannot write row %1, column %2: %3")
                                .arg(row + 1)
                                .arg(column + 1)
                                .arg(writer_error(rc)));
        }
    }

    // Tries the cell kinds in turn: null, XlsxNumber, XlsxDate, boolean, plain number, then text
    // for whatever is left. The format is null for data rows and the header format for header
    // cells; XlsxNumber and XlsxDate use their own number format instead.
    void write_cell(lxw_row_t row, int column, const QVariant& value, lxw_format* format)
    {
        const auto col = static_cast<lxw_col_t>(column);
        if (is_sql_null(value)) {
            // A blank cell exists only to carry a format, so a null in a data row writes nothing
            // at all, while a null header still gets its border.
            if (format != nullptr) {
                check(worksheet_write_blank(sheet, row, col, format), row, column);
            }
            return;
        }
        if (value.userType() == qMetaTypeId<XlsxNumber>()) {
            const XlsxNumber number = value.value<XlsxNumber>();
            if (std::isfinite(number.value)) {
                check(worksheet_write_number(sheet, row, col, number.value, number_format(number.format)), row, column);
                keep_exact(row, column, number.value);
                return;
            }
        }
        if (value.userType() == qMetaTypeId<XlsxDate>()) {
            const XlsxDate date = value.value<XlsxDate>();
            const QDate d = date.value.date();
            const QTime t = date.value.time();
            // The library takes years 1900 to 9999 for a date cell, so other dates are kept away
            // from it.
            if (d.isValid() && d.year() >= 1900 && d.year() <= 9999) {
                // Seconds are fractional in lxw_datetime, which is how milliseconds survive: 5 s
                // and 250 ms become 5.25.
                lxw_datetime moment{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
                check(worksheet_write_datetime(sheet, row, col, &moment, number_format(date.format)), row, column);
                return;
            }
        }
        if (value.type() == QVariant::Bool) {
            check(worksheet_write_boolean(sheet, row, col, value.toBool() ? 1 : 0, format), row, column);
            return;
        }
        if (is_number(value)) {
            const double number = value.toDouble();
            // A numeric cell cannot hold NaN or infinity; such a value goes on to the text branch
            // below.
            if (std::isfinite(number)) {
                check(worksheet_write_number(sheet, row, col, number, format), row, column);
                keep_exact(row, column, number);
                return;
            }
        }
        const QByteArray utf8 = protect_escapes(text_of(value)).toUtf8();
        if (utf8.isEmpty()) {
            // The library writes no cell for an empty text; a placeholder is emptied afterwards,
            // so that an empty text stays apart from a missing value.
            check(worksheet_write_string(sheet, row, col, "-", format), row, column);
            fixes.back().push_back({xlsx_cell_ref(row, column), QByteArray()});
            return;
        }
        check(worksheet_write_string(sheet, row, col, utf8.constData(), format), row, column);
    }

    // Follows a numeric write. When xlsx_number_needs_fix() says that the number needs it, the
    // exact text is queued under the cell's reference, and finish() has it put into the written
    // file.
    void keep_exact(lxw_row_t row, int column, double number)
    {
        QByteArray exact;
        if (xlsx_number_needs_fix(number, exact)) {
            fixes.back().push_back({xlsx_cell_ref(row, column), exact});
        }
    }

    lxw_format* number_format(const QString& code)
    {
        // The reference points into the hash, where a code seen for the first time gets a null
        // entry. Filling it here means that cells sharing a code share one format, instead of
        // adding a format to the workbook for each cell.
        lxw_format*& format = number_formats[code];
        if (format == nullptr) {
            format = workbook_add_format(workbook);
            const QByteArray utf8 = code.toUtf8();
            format_set_num_format(format, utf8.constData());
        }
        return format;
    }

    // Serves both add_row() overloads, since QVariantList and QVector offer the same size() and
    // at(). The limits are checked before the first cell, so a refused row leaves nothing behind
    // in the sheet.
    template <typename Values>
    void write_row(const Values& values)
    {
        if (sheet == nullptr) {
            throw XlsxError(QStringLiteral("No sheet to write rows to"));
        }
        // next_row is an index, so a limit of N allows 0 to N-1. The header uses one of these,
        // leaving N-1 data rows.
        if (next_row >= static_cast<lxw_row_t>(XLSX_MAX_ROWS)) {
            throw XlsxError(QStringLiteral("Too many rows for one sheet (at most %1)").arg(XLSX_MAX_ROWS));
        }
        if (values.size() > XLSX_MAX_COLUMNS) {
            throw XlsxError(QStringLiteral("Too many columns for one sheet (at most %1)").arg(XLSX_MAX_COLUMNS));
        }
        for (int i = 0; i < values.size(); ++i) {
            write_cell(next_row, i, values.at(i), nullptr);
        }
        // Advanced only after all cells are written; if a cell throws, the index still names the
        // same row.
        ++next_row;
    }
};

XlsxWriter::XlsxWriter(const QString& path) : d_(std::make_unique<Impl>())
{
    const FileTarget target = output_file_target(path);
    if (!target.problem.isEmpty()) {
        throw XlsxError(target.problem);
    }
    const QFileInfo info(target.path);
    d_->target = target.path;
    const QDir dir = info.absoluteDir();
    if (!dir.exists()) {
        throw XlsxError(QStringLiteral("Folder does not exist: %1").arg(dir.path()));
    }
    // The file must be in the target's own folder, because rename() cannot move a file between
    // file systems. QTemporaryFile replaces the XXXXXX with a unique ending, so report.xlsx is
    // built as .report.xlsx. plus six characters.
    QTemporaryFile temp(dir.filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX")));
    // The file has to outlive this local object, as the library writes to it by path later. From
    // here on its removal is up to discard().
    temp.setAutoRemove(false);
    if (!temp.open()) {
        // Saved first, because building the message may change errno.
        const int failure = errno;
        throw XlsxError(QStringLiteral("Cannot write to %1: %2").arg(dir.path(), temp.errorString()),
                        system_error_kind(failure));
    }
    d_->temp_path = temp.fileName();
    temp.close();

    // Rows are written in order, so the library may keep only the current row in memory.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray file = QFile::encodeName(d_->temp_path);
    d_->workbook = workbook_new_opt(file.constData(), &options);
    if (d_->workbook == nullptr) {
        // A constructor that throws does not get its destructor run, so the temporary file has to
        // be removed here.
        d_->discard();
        throw XlsxError(QStringLiteral("Cannot create the workbook"));
    }
    d_->header_format = workbook_add_format(d_->workbook);
    format_set_bold(d_->header_format);
    format_set_border(d_->header_format, LXW_BORDER_THIN);
    format_set_align(d_->header_format, LXW_ALIGN_CENTER);
    format_set_align(d_->header_format, LXW_ALIGN_VERTICAL_TOP);
}

XlsxWriter::~XlsxWriter()
{
    // Covers a writer dropped early, for example by an exception between rows. After a failed
    // finish() the workbook and path are already cleared and this does nothing more.
    if (!d_->finished) {
        d_->discard();
    }
}

void XlsxWriter::add_sheet(const QString& name, const QStringList& header)
{
    if (d_->workbook == nullptr) {
        throw XlsxError(QStringLiteral("The workbook is already closed"));
    }
    if (header.size() > XLSX_MAX_COLUMNS) {
        throw XlsxError(QStringLiteral("Too many columns for one sheet (at most %1)").arg(XLSX_MAX_COLUMNS));
    }
    // Checked here so the library has nothing to complain about on the console.
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\]"));
    // Spreadsheet programs allow 31 characters and compare names without regard to case, so names
    // are remembered in lower case: after Data, a sheet named data is refused.
    if (name.isEmpty() || name.size() > 31 || name.contains(forbidden) || name.startsWith(QLatin1Char('\''))
        || name.endsWith(QLatin1Char('\'')) || d_->sheet_names.contains(name.toLower())) {
        throw XlsxError(QStringLiteral("Invalid or repeated sheet name: %1").arg(name));
    }
    const QByteArray utf8 = name.toUtf8();
    d_->sheet = workbook_add_worksheet(d_->workbook, utf8.constData());
    if (d_->sheet == nullptr) {
        throw XlsxError(QStringLiteral("Invalid or repeated sheet name: %1").arg(name));
    }
    d_->sheet_names << name.toLower();
    // Must come before the header is written, since an empty header text puts a fix into the last
    // list.
    d_->fixes.emplace_back();
    d_->next_row = 0;
    for (int i = 0; i < header.size(); ++i) {
        // Written directly rather than through write_row(), which passes no format.
        d_->write_cell(0, i, header.at(i), d_->header_format);
    }
    d_->next_row = 1;
}

void XlsxWriter::add_row(const QVariantList& values)
{
    d_->write_row(values);
}

void XlsxWriter::add_row(const QVector<QVariant>& values)
{
    d_->write_row(values);
}

void XlsxWriter::finish()
{
    // A second call after success does nothing. After a failed call the workbook is null, so
    // calling again throws below.
    if (d_->finished) {
        return;
    }
    if (d_->workbook == nullptr) {
        throw XlsxError(QStringLiteral("The workbook is already closed"));
    }
    if (d_->sheet == nullptr) {
        d_->discard();
        throw XlsxError(QStringLiteral("A workbook needs at least one sheet"));
    }
    // The fixes work on the finished file, so the library has to write it out first.
    const lxw_error rc = d_->close_workbook();
    if (rc != LXW_NO_ERROR) {
        d_->discard();
        throw XlsxError(QStringLiteral("Cannot write the workbook: %1").arg(writer_error(rc)));
    }
    try {
        apply_xlsx_cell_fixes(d_->temp_path, d_->fixes);
        // The content must be on disk before the rename; otherwise a power loss could leave the
        // target name on an incomplete file.
        if (!sync_file(d_->temp_path)) {
            throw XlsxError(QStringLiteral("Cannot write %1: the file could not be saved to disk").arg(d_->target));
        }
    } catch (const XlsxError&) {
        // Other exception types pass through here, and the destructor cleans up for them because
        // finished is still false.
        d_->discard();
        throw;
    }
    // Done before the rename, so the workbook appears under its final name with its final
    // permissions.
    QFile::setPermissions(d_->temp_path, default_file_permissions());
    // rename() replaces an existing file in one step; the folder is synced so that the new name
    // survives a power loss.
    const QByteArray from = QFile::encodeName(d_->temp_path);
    const QByteArray to = QFile::encodeName(d_->target);
    if (std::rename(from.constData(), to.constData()) != 0) {
        // Kept before discard() and the message, which may overwrite errno.
        const int failure = errno;
        const QString reason = QString::fromLocal8Bit(std::strerror(failure));
        d_->discard();
        throw XlsxError(QStringLiteral("Cannot write %1: %2").arg(d_->target, reason), system_error_kind(failure));
    }
    // The file now bears the target name, so there is no temporary file left to remove.
    d_->temp_path.clear();
    d_->finished = true;
    sync_folder(QFileInfo(d_->target).absolutePath());
}

void write_xlsx(const QString& path, const std::vector<XlsxSheet>& sheets)
{
    // If a sheet or row throws, the writer's destructor discards the temporary file. An empty list
    // of sheets makes finish() throw.
    XlsxWriter writer(path);
    for (const XlsxSheet& sheet : sheets) {
        writer.add_sheet(sheet.name, sheet.header);
        for (const QVariantList& row : sheet.rows) {
            writer.add_row(row);
        }
    }
    writer.finish();
}

void write_xlsx(const QString& path, const QStringList& header, const std::vector<QVariantList>& rows)
{
    write_xlsx(path, std::vector<XlsxSheet>{XlsxSheet{DEFAULT_SHEET_NAME, header, rows}});
}

}  // namespace tarvo
