#include "core/formats/xlsx_reader.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <zip.h>

namespace tarvo {

namespace {

constexpr int MAX_SHEET_ROW = 1048576;
constexpr int MAX_SHEET_COLUMN = 16384;
constexpr qint64 READ_CHUNK = 64 * 1024;
constexpr int PROGRESS_EVERY_ROWS = 500;
// Whole numbers up to 2^53 are exact in a double and come back as integers.
constexpr double MAX_EXACT_INTEGER = 9007199254740992.0;
// Shared texts (and stored cells) accepted, to bound memory whatever the archive holds.
constexpr qint64 MAX_SHARED_STRINGS = 8 * 1000 * 1000;
constexpr qint64 MAX_STORED_CELLS = 16 * 1000 * 1000;

QString mebibytes(qint64 bytes)
{
    return QString::number(bytes / (1024 * 1024));
}

// Archive handles closed whatever happens.
struct Archive {
    zip_t* handle = nullptr;
    ~Archive()
    {
        if (handle != nullptr) {
            zip_discard(handle);
        }
    }
};

struct ArchiveFile {
    zip_file_t* handle = nullptr;
    ~ArchiveFile()
    {
        if (handle != nullptr) {
            zip_fclose(handle);
        }
    }
};

// The bytes all parts together may still expand to.
class Budget {
public:
    explicit Budget(qint64 limit) : limit_(limit), left_(limit) {}
    void spend(qint64 bytes)
    {
        left_ -= bytes;
        if (left_ < 0) {
            exceeded();
        }
    }
    qint64 left() const { return left_; }
    [[noreturn]] void exceeded() const
    {
        throw XlsxError(
            QStringLiteral("The workbook is too large: it expands to more than %1 MB").arg(mebibytes(limit_)));
    }

private:
    qint64 limit_;
    qint64 left_;
};

// One part of the package, decompressed chunk by chunk.
class PartSource {
public:
    PartSource(zip_t* archive, zip_int64_t index, const QString& name, Budget& budget, qint64 max_bytes)
        : name_(name), budget_(budget), max_bytes_(max_bytes)
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) == 0
            && (stat.valid & ZIP_STAT_SIZE) != 0) {
            if (stat.size > static_cast<zip_uint64_t>(std::max<qint64>(budget_.left(), 0))) {
                budget_.exceeded();
            }
            if (stat.size > static_cast<zip_uint64_t>(max_bytes_)) {
                part_too_large();
            }
            declared_ = static_cast<qint64>(stat.size);
        }
        file_.handle = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
        if (file_.handle == nullptr) {
            throw XlsxError(QStringLiteral("Cannot read %1 in the workbook: %2")
                                .arg(name_, QString::fromUtf8(zip_strerror(archive))));
        }
    }

    // The next chunk; empty at the end of the part.
    QByteArray read()
    {
        QByteArray chunk(static_cast<int>(READ_CHUNK), Qt::Uninitialized);
        const zip_int64_t n = zip_fread(file_.handle, chunk.data(), static_cast<zip_uint64_t>(chunk.size()));
        if (n < 0) {
            throw XlsxError(QStringLiteral("Cannot read %1 in the workbook: %2")
                                .arg(name_, QString::fromUtf8(zip_file_strerror(file_.handle))));
        }
        budget_.spend(n);
        read_ += n;
        // Checked chunk by chunk, so a part that lies about its size is refused after one chunk
        // too many instead of after it filled the memory.
        if (declared_ >= 0 && read_ > declared_) {
            throw XlsxError(
                QStringLiteral("The workbook is damaged: %1 expands beyond the size the archive declares for it")
                    .arg(name_));
        }
        if (read_ > max_bytes_) {
            part_too_large();
        }
        chunk.resize(static_cast<int>(n));
        return chunk;
    }

    const QString& name() const { return name_; }

private:
    [[noreturn]] void part_too_large() const
    {
        throw XlsxError(QStringLiteral("The workbook is too large: %1 expands to more than %2 MB")
                            .arg(name_, mebibytes(max_bytes_)));
    }

    QString name_;
    Budget& budget_;
    qint64 max_bytes_;
    qint64 declared_ = -1;  // unknown
    qint64 read_ = 0;
    ArchiveFile file_;
};

// Pulls XML tokens from a part, feeding the parser as it runs dry; malformed XML throws.
class XmlPull {
public:
    explicit XmlPull(PartSource& source) : source_(source) {}

    QXmlStreamReader::TokenType next()
    {
        for (;;) {
            const QXmlStreamReader::TokenType token = xml_.readNext();
            if (token == QXmlStreamReader::Invalid) {
                if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError && !drained_) {
                    const QByteArray chunk = source_.read();
                    if (chunk.isEmpty()) {
                        drained_ = true;
                    } else {
                        xml_.addData(chunk);
                    }
                    continue;
                }
                fail(xml_.errorString());
            }
            if (token == QXmlStreamReader::DTD) {
                // Workbook parts never declare entities; refusing them avoids expansion tricks.
                fail(QStringLiteral("document type declarations are not allowed"));
            }
            return token;
        }
    }

    QXmlStreamReader& xml() { return xml_; }
    QStringRef name() const { return xml_.name(); }
    bool at_start(const char* local_name) const
    {
        return xml_.tokenType() == QXmlStreamReader::StartElement && xml_.name() == QLatin1String(local_name);
    }
    QString attribute(const char* local_name) const
    {
        return xml_.attributes().value(QLatin1String(local_name)).toString();
    }
    // An attribute in any namespace, such as r:id.
    QString qualified_attribute(const char* local_name) const
    {
        for (const QXmlStreamAttribute& a : xml_.attributes()) {
            if (a.name() == QLatin1String(local_name) && !a.namespaceUri().isEmpty()) {
                return a.value().toString();
            }
        }
        return QString();
    }

    // Character data up to the end of the current element, nested elements included.
    QString text_until_end(bool keep = true)
    {
        QString text;
        int depth = 1;
        while (depth > 0) {
            switch (next()) {
            case QXmlStreamReader::StartElement:
                ++depth;
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            case QXmlStreamReader::Characters:
                if (keep) {
                    text += xml_.text();
                    check_cell_length(text);
                }
                break;
            case QXmlStreamReader::EndDocument:
                fail(QStringLiteral("unexpected end of document"));
            default:
                break;
            }
        }
        return text;
    }

    void skip_element() { text_until_end(false); }

    // A string item (<si> or <is>): its plain text or its rich text runs, without the
    // phonetic guide runs.
    QString string_item()
    {
        QString text;
        int depth = 1;
        int in_text = 0;
        int in_phonetic = 0;
        while (depth > 0) {
            switch (next()) {
            case QXmlStreamReader::StartElement:
                ++depth;
                if (xml_.name() == QLatin1String("t")) {
                    ++in_text;
                } else if (xml_.name() == QLatin1String("rPh")) {
                    ++in_phonetic;
                }
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                if (xml_.name() == QLatin1String("t") && in_text > 0) {
                    --in_text;
                } else if (xml_.name() == QLatin1String("rPh") && in_phonetic > 0) {
                    --in_phonetic;
                }
                break;
            case QXmlStreamReader::Characters:
                if (in_text > 0 && in_phonetic == 0) {
                    text += xml_.text();
                    check_cell_length(text);
                }
                break;
            case QXmlStreamReader::EndDocument:
                fail(QStringLiteral("unexpected end of document"));
            default:
                break;
            }
        }
        return text;
    }

    void check_cell_length(const QString& text) const
    {
        if (text.size() > XLSX_MAX_CELL_CHARS) {
            throw XlsxError(QStringLiteral("The workbook has a text longer than %1 characters, the most a cell may "
                                           "hold (%2, line %3)")
                                .arg(XLSX_MAX_CELL_CHARS)
                                .arg(source_.name())
                                .arg(xml_.lineNumber()));
        }
    }

    [[noreturn]] void fail(const QString& reason) const
    {
        throw XlsxError(QStringLiteral("The workbook is damaged: malformed XML in %1 (line %2): %3")
                            .arg(source_.name())
                            .arg(xml_.lineNumber())
                            .arg(reason));
    }

private:
    PartSource& source_;
    QXmlStreamReader xml_;
    bool drained_ = false;
};

// Spreadsheet texts spell characters that XML cannot carry as _xHHHH_.
QString decode_escapes(const QString& text)
{
    if (!text.contains(QLatin1String("_x"))) {
        return text;
    }
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString result;
    int last = 0;
    QRegularExpressionMatchIterator it = escape.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += text.midRef(last, m.capturedStart() - last);
        result += QChar(static_cast<ushort>(m.captured(1).toUInt(nullptr, 16)));
        last = m.capturedEnd();
    }
    result += text.midRef(last);
    return result;
}

QString join_path(const QString& base_dir, const QString& target)
{
    QString path = target.startsWith(QLatin1Char('/')) ? target : base_dir + QLatin1Char('/') + target;
    path = QDir::cleanPath(path);
    while (path.startsWith(QLatin1Char('/'))) {
        path.remove(0, 1);
    }
    return path;
}

QString directory_of(const QString& part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

struct Relationship {
    QString id;
    QString type;
    QString target;
};

// DateTime and DateTimeT are the program's own date-time formats: their cells read back with the
// time always written and a blank or a "T" before it, as the text they were written from.
enum class DateKind { None, Date, DateTime, DateTimeT, Time };

// Whether a number format shows a date or a time: any of d, y, m (without h or s) for a date,
// h or s for a time, outside quoted literals, escapes and bracketed colours.
DateKind date_kind_of_format(const QString& code)
{
    if (code == QLatin1String("yyyy-mm-dd hh:mm:ss")) {
        return DateKind::DateTime;
    }
    if (code == QLatin1String("yyyy-mm-dd\"T\"hh:mm:ss")) {
        return DateKind::DateTimeT;
    }
    bool date = false;
    bool time = false;
    bool month = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (c == QLatin1Char('"')) {
            const int end = code.indexOf(QLatin1Char('"'), i + 1);
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i + 1);
            const QString inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            // Elapsed time such as [h] or [mm]; colours and locales are skipped.
            if (!inside.isEmpty()
                && (inside.at(0) == QLatin1Char('h') || inside.at(0) == QLatin1Char('m')
                    || inside.at(0) == QLatin1Char('s'))
                && inside.count(inside.at(0)) == inside.size()) {
                time = true;
            }
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('d') || c == QLatin1Char('y')) {
            date = true;
        } else if (c == QLatin1Char('m')) {
            month = true;
        } else if (c == QLatin1Char('h') || c == QLatin1Char('s')) {
            time = true;
        }
    }
    if (date || (month && !time)) {
        return DateKind::Date;
    }
    return time ? DateKind::Time : DateKind::None;
}

DateKind date_kind_of_builtin(int id)
{
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58)) {
        return DateKind::Date;
    }
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) {
        return DateKind::Time;
    }
    return DateKind::None;
}

QString date_text(const QDate& day, qint64 seconds)
{
    if (seconds == 0) {
        return day.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
           + QTime(0, 0).addSecs(static_cast<int>(seconds)).toString(QStringLiteral("HH:mm:ss"));
}

// A serial day number as the program's date text; an invalid QVariant when out of range.
QVariant serial_to_date(double serial, bool date1904, DateKind kind)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466.0) {
        return QVariant();
    }
    double whole = std::floor(serial);
    qint64 seconds = std::llround((serial - whole) * 86400.0);
    if (seconds >= 86400) {
        whole += 1;
        seconds -= 86400;
    }
    if (kind == DateKind::Time && whole == 0) {
        return QTime(0, 0).addSecs(static_cast<int>(seconds)).toString(QStringLiteral("HH:mm:ss"));
    }
    QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // The 1900 system counts a 29 February 1900 that never was; days before it sit one later.
    if (!date1904 && whole < 60) {
        epoch = QDate(1899, 12, 31);
    }
    const QDate day = epoch.addDays(static_cast<qint64>(whole));
    if (kind == DateKind::DateTime || kind == DateKind::DateTimeT) {
        return day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(kind == DateKind::DateTime ? ' ' : 'T')
               + QTime(0, 0).addSecs(static_cast<int>(seconds)).toString(QStringLiteral("HH:mm:ss"));
    }
    return date_text(day, seconds);
}

QVariant number_value(double number)
{
    if (number == std::floor(number) && std::fabs(number) <= MAX_EXACT_INTEGER) {
        return QVariant(static_cast<qlonglong>(number));
    }
    return QVariant(number);
}

QString header_text(const QVariant& value)
{
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

// Parses "B7" into column 2, row 7; throws for anything else.
void parse_reference(const QString& ref, int& column, int& row)
{
    int i = 0;
    qint64 col = 0;
    while (i < ref.size() && ref.at(i).isLetter() && ref.at(i).unicode() < 128) {
        col = col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        if (col > MAX_SHEET_COLUMN * 26LL) {
            col = MAX_SHEET_COLUMN * 26LL;  // keep counting bounded; still out of range below
        }
        ++i;
    }
    const int letters = i;
    qint64 r = 0;
    while (i < ref.size() && ref.at(i).isDigit() && ref.at(i).unicode() < 128) {
        r = std::min<qint64>(r * 10 + (ref.at(i).unicode() - '0'), MAX_SHEET_ROW + 1LL);
        ++i;
    }
    if (letters == 0 || i == letters || i != ref.size()) {
        throw XlsxError(QStringLiteral("The workbook is damaged: invalid cell reference \"%1\"").arg(ref.left(32)));
    }
    if (col > MAX_SHEET_COLUMN || r < 1 || r > MAX_SHEET_ROW) {
        throw XlsxError(
            QStringLiteral("The workbook is damaged: cell reference %1 is outside the sheet").arg(ref.left(32)));
    }
    column = static_cast<int>(col);
    row = static_cast<int>(r);
}

class WorkbookReader {
public:
    WorkbookReader(const QString& path, const XlsxReadLimits& limits, const std::function<void(int)>& on_progress)
        : path_(path), limits_(limits), on_progress_(on_progress), budget_(limits.max_uncompressed_bytes)
    {
    }

    XlsxTable read()
    {
        open_archive();
        const QString workbook = workbook_part();
        const QString sheet_id = read_workbook(workbook);

        const QString base = directory_of(workbook);
        const QString rels_part =
            join_path(base, QStringLiteral("_rels/") + workbook.mid(workbook.lastIndexOf(QLatin1Char('/')) + 1)
                                + QStringLiteral(".rels"));
        const std::vector<Relationship> rels = read_relationships(rels_part);
        QString sheet_part;
        QString strings_part;
        QString styles_part;
        for (const Relationship& rel : rels) {
            if (rel.id == sheet_id && !sheet_id.isEmpty()) {
                sheet_part = join_path(base, rel.target);
            } else if (rel.type.endsWith(QLatin1String("/sharedStrings"))) {
                strings_part = join_path(base, rel.target);
            } else if (rel.type.endsWith(QLatin1String("/styles"))) {
                styles_part = join_path(base, rel.target);
            }
        }
        if (rels.empty()) {
            // Without relationships, fall back to the names every writer uses.
            sheet_part = join_path(base, QStringLiteral("worksheets/sheet1.xml"));
            strings_part = join_path(base, QStringLiteral("sharedStrings.xml"));
            styles_part = join_path(base, QStringLiteral("styles.xml"));
        }
        if (sheet_part.isEmpty() || locate(sheet_part) < 0) {
            throw XlsxError(
                QStringLiteral("The workbook is damaged: its first sheet \"%1\" is missing").arg(first_sheet_name_));
        }
        read_styles(styles_part);
        read_shared_strings(strings_part);
        return read_sheet(sheet_part);
    }

private:
    void open_archive()
    {
        const QFileInfo info(path_);
        if (!info.exists()) {
            throw XlsxError(QStringLiteral("File not found: %1").arg(path_));
        }
        if (!info.isFile()) {
            throw XlsxError(QStringLiteral("Not a file: %1").arg(path_));
        }
        int code = 0;
        const QByteArray file = QFile::encodeName(path_);
        archive_.handle = zip_open(file.constData(), ZIP_RDONLY, &code);
        if (archive_.handle != nullptr) {
            return;
        }
        if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS) {
            QFile f(path_);
            QByteArray head;
            if (f.open(QIODevice::ReadOnly)) {
                head = f.read(8);
            }
            // The compound-file signature of the older Excel format and of encrypted workbooks.
            if (head.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"))) {
                throw XlsxError(
                    QStringLiteral("The file is not an XLSX workbook: it is an older Excel (.xls) file or a "
                                   "password-protected workbook. Save it as .xlsx without a password."));
            }
            throw XlsxError(QStringLiteral("The file is not an XLSX workbook (it is not a ZIP archive)"));
        }
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw XlsxError(QStringLiteral("Cannot open %1: %2").arg(path_, reason));
    }

    zip_int64_t locate(const QString& part) const
    {
        const QByteArray name = part.toUtf8();
        return zip_name_locate(archive_.handle, name.constData(), ZIP_FL_NOCASE);
    }

    QString workbook_part()
    {
        QString part;
        for (const Relationship& rel : read_relationships(QStringLiteral("_rels/.rels"))) {
            if (rel.type.endsWith(QLatin1String("/officeDocument"))) {
                part = join_path(QString(), rel.target);
                break;
            }
        }
        if (part.isEmpty()) {
            part = QStringLiteral("xl/workbook.xml");
        }
        if (locate(part) < 0) {
            throw XlsxError(
                QStringLiteral("The file is a ZIP archive but not an XLSX workbook (it has no workbook part)"));
        }
        return part;
    }

    std::vector<Relationship> read_relationships(const QString& part)
    {
        std::vector<Relationship> rels;
        const zip_int64_t index = locate(part);
        if (index < 0) {
            return rels;
        }
        PartSource source(archive_.handle, index, part, budget_, limits_.max_part_bytes);
        XmlPull xml(source);
        while (xml.next() != QXmlStreamReader::EndDocument) {
            if (xml.at_start("Relationship") && xml.attribute("TargetMode") != QLatin1String("External")) {
                rels.push_back({xml.attribute("Id"), xml.attribute("Type"), xml.attribute("Target")});
            }
        }
        return rels;
    }

    // Returns the relationship id of the first sheet.
    QString read_workbook(const QString& part)
    {
        PartSource source(archive_.handle, locate(part), part, budget_, limits_.max_part_bytes);
        XmlPull xml(source);
        bool root_seen = false;
        QString sheet_id;
        bool sheet_found = false;
        while (xml.next() != QXmlStreamReader::EndDocument) {
            if (xml.xml().tokenType() != QXmlStreamReader::StartElement) {
                continue;
            }
            if (!root_seen) {
                root_seen = true;
                if (xml.name() != QLatin1String("workbook")) {
                    throw XlsxError(QStringLiteral("The file is a ZIP archive but not an XLSX workbook"));
                }
            } else if (xml.at_start("workbookPr")) {
                const QString value = xml.attribute("date1904");
                date1904_ =
                    value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (xml.at_start("sheet") && !sheet_found) {
                sheet_found = true;
                sheet_id = xml.qualified_attribute("id");
                first_sheet_name_ = xml.attribute("name");
            }
        }
        if (!sheet_found) {
            throw XlsxError(QStringLiteral("The workbook has no sheets"));
        }
        return sheet_id;
    }

    void read_styles(const QString& part)
    {
        const zip_int64_t index = part.isEmpty() ? -1 : locate(part);
        if (index < 0) {
            return;
        }
        PartSource source(archive_.handle, index, part, budget_, limits_.max_part_bytes);
        XmlPull xml(source);
        QHash<int, QString> custom_formats;
        std::vector<int> format_ids;
        bool in_cell_formats = false;
        QXmlStreamReader::TokenType token;
        while ((token = xml.next()) != QXmlStreamReader::EndDocument) {
            if (token == QXmlStreamReader::StartElement) {
                if (xml.at_start("numFmt")) {
                    custom_formats.insert(xml.attribute("numFmtId").toInt(), xml.attribute("formatCode"));
                } else if (xml.at_start("cellXfs")) {
                    in_cell_formats = true;
                } else if (in_cell_formats && xml.at_start("xf")) {
                    format_ids.push_back(xml.attribute("numFmtId").toInt());
                }
            } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
                in_cell_formats = false;
            }
        }
        style_dates_.reserve(format_ids.size());
        for (int id : format_ids) {
            const auto custom = custom_formats.constFind(id);
            style_dates_.push_back(custom != custom_formats.constEnd() ? date_kind_of_format(custom.value())
                                                                       : date_kind_of_builtin(id));
        }
    }

    void read_shared_strings(const QString& part)
    {
        const zip_int64_t index = part.isEmpty() ? -1 : locate(part);
        if (index < 0) {
            return;
        }
        PartSource source(archive_.handle, index, part, budget_, limits_.max_part_bytes);
        XmlPull xml(source);
        while (xml.next() != QXmlStreamReader::EndDocument) {
            if (xml.at_start("si")) {
                if (static_cast<qint64>(shared_strings_.size()) >= MAX_SHARED_STRINGS) {
                    throw XlsxError(QStringLiteral("The workbook is too large: it holds more than %1 texts")
                                        .arg(MAX_SHARED_STRINGS));
                }
                shared_strings_.push_back(decode_escapes(xml.string_item()));
            }
        }
    }

    // The state of the cell being read.
    struct Cell {
        QString ref;
        int column = 0;
        QString type;
        int style = -1;
        QString value;
        bool has_value = false;
        QString inline_text;
        bool has_inline = false;
        bool has_formula = false;
    };

    QVariant cell_value(const Cell& cell) const
    {
        const QString& t = cell.type;
        if (t == QLatin1String("s")) {
            if (!cell.has_value) {
                return QVariant();
            }
            bool ok = false;
            const qint64 index = cell.value.trimmed().toLongLong(&ok);
            if (!ok || index < 0 || index >= static_cast<qint64>(shared_strings_.size())) {
                throw XlsxError(
                    QStringLiteral(
                        "The workbook is damaged: cell %1 refers to text number %2, which the workbook does not have")
                        .arg(cell.ref, cell.value.left(32)));
            }
            return kept_text(shared_strings_[static_cast<std::size_t>(index)]);
        }
        if (t == QLatin1String("inlineStr")) {
            return kept_text(cell.has_inline ? decode_escapes(cell.inline_text) : cell.value);
        }
        if (!cell.has_value || cell.value.isEmpty()) {
            if (cell.has_formula && !cell.has_value) {
                return QVariant::fromValue(XlsxFormulaWithoutResult{});
            }
            return QVariant();
        }
        if (t == QLatin1String("str")) {
            return text_value(decode_escapes(cell.value));
        }
        if (t == QLatin1String("b")) {
            const QString v = cell.value.trimmed();
            if (v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                return QVariant(true);
            }
            if (v == QLatin1String("0") || v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                return QVariant(false);
            }
            return text_value(v);
        }
        if (t == QLatin1String("d")) {
            QDateTime moment = QDateTime::fromString(cell.value.trimmed(), Qt::ISODateWithMs);
            if (!moment.isValid()) {
                const QDate day = QDate::fromString(cell.value.trimmed(), Qt::ISODate);
                return day.isValid() ? QVariant(date_text(day, 0)) : text_value(cell.value);
            }
            return date_text(moment.date(), QTime(0, 0).secsTo(moment.time()));
        }
        if (t.isEmpty() || t == QLatin1String("n")) {
            bool ok = false;
            const double number = cell.value.trimmed().toDouble(&ok);
            if (!ok) {
                throw XlsxError(QStringLiteral("The workbook is damaged: cell %1 holds \"%2\" where a number belongs")
                                    .arg(cell.ref, cell.value.left(32)));
            }
            if (cell.style >= 0 && cell.style < static_cast<int>(style_dates_.size())) {
                const DateKind kind = style_dates_[static_cast<std::size_t>(cell.style)];
                if (kind != DateKind::None) {
                    const QVariant date = serial_to_date(number, date1904_, kind);
                    if (date.isValid()) {
                        return date;
                    }
                }
            }
            return number_value(number);
        }
        // Error cells (#DIV/0!, #N/A, ...) and unknown kinds keep their text.
        return text_value(cell.value);
    }

    static QVariant text_value(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }
    // A text cell holds a text even when it is empty: "" stays apart from a missing value.
    static QVariant kept_text(const QString& text) { return QVariant(text.isNull() ? QStringLiteral("") : text); }

    void finish_row(int row_number, QVector<QVariant>& cells, XlsxTable& table)
    {
        bool blank = true;
        for (const QVariant& v : cells) {
            if (v.isValid() && !(v.type() == QVariant::String && v.toString().isEmpty())) {
                blank = false;
                break;
            }
        }
        if (blank) {
            return;
        }
        if (!header_found_) {
            header_found_ = true;
            int last = cells.size() - 1;
            while (last >= 0 && (!cells.at(last).isValid() || cells.at(last).toString().isEmpty())) {
                --last;
            }
            for (int i = 0; i <= last; ++i) {
                table.header << header_text(cells.at(i));
            }
            width_ = table.header.size();
            return;
        }
        // Only cells under a named column were kept, so the row is not blank here.
        cells.resize(width_);
        if (static_cast<qint64>(table.records.size()) >= limits_.max_rows) {
            throw XlsxError(QStringLiteral("The sheet has too many rows: more than %1").arg(limits_.max_rows));
        }
        stored_cells_ += width_;
        if (stored_cells_ > MAX_STORED_CELLS) {
            throw XlsxError(QStringLiteral("The sheet is too large: more than %1 cells").arg(MAX_STORED_CELLS));
        }
        table.records.push_back(XlsxRecord{row_number, cells});
    }

    XlsxTable read_sheet(const QString& part)
    {
        XlsxTable table;
        PartSource source(archive_.handle, locate(part), part, budget_, limits_.max_part_bytes);
        XmlPull xml(source);
        bool in_data = false;
        int row_number = 0;
        int previous_row = 0;
        int previous_column = 0;
        int rows_read = 0;
        bool in_row = false;
        bool in_cell = false;
        QVector<QVariant> cells;
        Cell cell;

        QXmlStreamReader::TokenType token;
        while ((token = xml.next()) != QXmlStreamReader::EndDocument) {
            if (token == QXmlStreamReader::StartElement) {
                if (!in_data) {
                    in_data = xml.at_start("sheetData");
                } else if (in_cell) {
                    if (xml.at_start("v")) {
                        cell.value = xml.text_until_end();
                        cell.has_value = true;
                    } else if (xml.at_start("is")) {
                        cell.inline_text = xml.string_item();
                        cell.has_inline = true;
                    } else if (xml.at_start("f")) {
                        // Its text is not kept: a formula may be longer than any cell text.
                        xml.skip_element();
                        cell.has_formula = true;
                    } else {
                        xml.skip_element();  // formulas and extensions
                    }
                } else if (xml.at_start("row")) {
                    const QString r = xml.attribute("r");
                    if (r.isEmpty()) {
                        row_number = previous_row + 1;
                    } else {
                        bool ok = false;
                        const qint64 n = r.toLongLong(&ok);
                        if (!ok) {
                            throw XlsxError(
                                QStringLiteral("The workbook is damaged: invalid row number \"%1\"").arg(r.left(32)));
                        }
                        if (n < 1 || n > MAX_SHEET_ROW) {
                            throw XlsxError(
                                QStringLiteral("The workbook is damaged: row number %1 is outside the sheet")
                                    .arg(r.left(32)));
                        }
                        row_number = static_cast<int>(n);
                    }
                    if (row_number <= previous_row) {
                        throw XlsxError(QStringLiteral("The workbook is damaged: row %1 comes after row %2")
                                            .arg(row_number)
                                            .arg(previous_row));
                    }
                    in_row = true;
                    previous_column = 0;
                    cells.clear();
                } else if (in_row && xml.at_start("c")) {
                    cell = Cell();
                    cell.ref = xml.attribute("r");
                    if (cell.ref.isEmpty()) {
                        cell.column = previous_column + 1;
                        if (cell.column > MAX_SHEET_COLUMN) {
                            throw XlsxError(
                                QStringLiteral("The workbook is damaged: row %1 has more cells than a sheet can hold")
                                    .arg(row_number));
                        }
                        cell.ref = xlsx_column_name(cell.column) + QString::number(row_number);
                    } else {
                        int ref_row = 0;
                        parse_reference(cell.ref, cell.column, ref_row);
                    }
                    cell.type = xml.attribute("t");
                    const QString s = xml.attribute("s");
                    bool ok = false;
                    cell.style = s.isEmpty() ? -1 : s.toInt(&ok);
                    if (!s.isEmpty() && !ok) {
                        cell.style = -1;
                    }
                    in_cell = true;
                } else {
                    xml.skip_element();
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (in_cell && xml.name() == QLatin1String("c")) {
                    in_cell = false;
                    previous_column = cell.column;
                    // Right of the header nothing has a name; such cells are not kept.
                    if (header_found_ && cell.column > width_) {
                        continue;
                    }
                    QVariant value = cell_value(cell);
                    if (!value.isValid()) {
                        continue;
                    }
                    if (cells.size() < cell.column) {
                        cells.resize(cell.column);
                    }
                    cells[cell.column - 1] = std::move(value);
                } else if (in_row && xml.name() == QLatin1String("row")) {
                    in_row = false;
                    previous_row = row_number;
                    finish_row(row_number, cells, table);
                    if (on_progress_ && ++rows_read % PROGRESS_EVERY_ROWS == 0) {
                        on_progress_(rows_read);
                    }
                } else if (in_data && xml.name() == QLatin1String("sheetData")) {
                    in_data = false;
                }
            }
        }
        return table;
    }

    QString path_;
    XlsxReadLimits limits_;
    std::function<void(int)> on_progress_;
    Budget budget_;
    Archive archive_;
    QString first_sheet_name_;
    bool date1904_ = false;
    std::vector<DateKind> style_dates_;
    std::vector<QString> shared_strings_;
    bool header_found_ = false;
    int width_ = 0;
    qint64 stored_cells_ = 0;
};

}  // namespace

QString xlsx_column_name(int column)
{
    QString name;
    while (column > 0) {
        const int rest = (column - 1) % 26;
        name.prepend(QChar('A' + rest));
        column = (column - 1) / 26;
    }
    return name;
}

XlsxTable read_xlsx(const QString& path, const XlsxReadLimits& limits, const std::function<void(int)>& on_progress)
{
    WorkbookReader reader(path, limits, on_progress);
    return reader.read();
}

}  // namespace tarvo
