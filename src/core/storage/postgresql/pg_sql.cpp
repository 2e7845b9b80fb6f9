/*
 * Rewrites a statement from SQLite's dialect into the server's and records what the caller needs
 * to know about it: parameters, returned rows and the tables it writes. translate_for_server makes
 * one pass from left to right, copies quoted stretches whole and replaces the few words and marks
 * that differ, then reads the flags and table names off the finished text. split_script cuts a
 * script into statements with the same skip_quoted, so both agree on where a literal, a comment or
 * a function body ends.
 */
#include "core/storage/postgresql/pg_sql.h"

#include "core/storage/storage_connection.h"

#include <QRegularExpression>
#include <algorithm>

namespace tarvo {

namespace {

// Sets the word borders for word_at, next_word and the dollar tags. A dot does not count as part
// of a word, so a rule that must spare qualified names has to test for the dot itself.
bool word_char(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// True when `word` (upper case) starts at `at` of `sql` as a whole word.
bool word_at(const QString& sql, int at, QLatin1String word)
{
    // Without this test the IS at the end of THIS would pass for the operator.
    if (at > 0 && word_char(sql[at - 1])) {
        return false;
    }
    // The size test comes first, and the last line reads sql[end] only when a character is there,
    // so a word may end the text.
    const int end = at + word.size();
    if (end > sql.size() || sql.midRef(at, word.size()).compare(word, Qt::CaseInsensitive) != 0) {
        return false;
    }
    return end == sql.size() || !word_char(sql[end]);
}

// Skips a literal, a quoted name, a comment or a dollar-quoted body starting at `i`; returns
// the index after it, or `i` when none starts there.
int skip_quoted(const QString& sql, int i)
{
    // Reads sql[i] at once, so callers keep i below sql.size(). A quote, comment or body left open
    // runs to the end of the text, which also ends the callers' loops.
    const QChar c = sql[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        int j = i + 1;
        while (j < sql.size()) {
            if (sql[j] == c) {
                // A doubled quote stands for one quote inside the literal. In 'it''s' the pair at
                // 3 and 4 is stepped over, the quote at 6 closes, and 7 is returned.
                if (j + 1 < sql.size() && sql[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return sql.size();
    }
    if (c == QLatin1Char('-') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('-')) {
        const int end = sql.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? sql.size() : end + 1;
    }
    if (c == QLatin1Char('/') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('*')) {
        const int end = sql.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? sql.size() : end + 2;
    }
    // A dollar sign straight after a word character belongs to that name and opens no body.
    if (c == QLatin1Char('$') && (i == 0 || !word_char(sql[i - 1]))) {
        // $tag$ … $tag$ (a function's body); $1 is a parameter, not a quote
        int j = i + 1;
        // For $1 the scan stops at the digit, finds no second dollar sign and falls through to
        // return i.
        while (j < sql.size() && word_char(sql[j]) && !sql[j].isDigit()) {
            ++j;
        }
        if (j < sql.size() && sql[j] == QLatin1Char('$')) {
            // The tag keeps both dollar signs, and only the same tag closes the body: a $$ inside
            // $fn$ … $fn$ is plain text.
            const QString tag = sql.mid(i, j - i + 1);
            const int end = sql.indexOf(tag, j + 1);
            return end < 0 ? sql.size() : end + tag.size();
        }
    }
    return i;
}

// Adds a name once, in the order of first mention. The comparison is case sensitive, so names must
// arrive in one spelling; translate_for_server lowers those it captures.
void note_table(std::vector<QString>& tables, const QString& table)
{
    if (!table.isEmpty() && std::find(tables.begin(), tables.end(), table) == tables.end()) {
        tables.push_back(table);
    }
}

// What the server's triggers write besides the statement's own table.
void note_trigger_tables(std::vector<QString>& tables)
{
    // The loop runs over a copy because note_table may grow the vector and so invalidate the
    // iterators of a loop over it.
    const std::vector<QString> written = tables;
    for (const QString& table : written) {
        if (table == QLatin1String("stock_layers") || table == QLatin1String("stock_consumptions")
            || table == QLatin1String("documents")) {
            note_table(tables, QStringLiteral("stock_pair_moves"));
        }
    }
}

// SQLite's GLOB pattern as the server's SIMILAR TO reads it: both match the whole text, case
// sensitively; * and ? are SQL's % and _, and a bracket class stays as it is.
QString similar_pattern(const QString& glob)
{
    QString out;
    bool in_class = false;
    for (const QChar c : glob) {
        // Inside a bracket class the wildcards stand for themselves, so nothing is changed or
        // escaped until the closing bracket. The pattern a_*[0-9]? becomes a\_%[0-9]_ in all.
        if (in_class) {
            out += c;
            in_class = c != QLatin1Char(']');
            continue;
        }
        switch (c.unicode()) {
        case '*':
            out += QLatin1Char('%');
            break;
        case '?':
            out += QLatin1Char('_');
            break;
        case '[':
            out += c;
            in_class = true;
            break;
        // These are plain characters to GLOB but operators to SIMILAR TO, whose default escape
        // character is the backslash.
        case '%':
        case '_':
        case '|':
        case '+':
        case '(':
        case ')':
        case '{':
        case '}':
        case '\\':
            out += QLatin1Char('\\');
            out += c;
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The word after `at` (skipping blanks), upper case, and where it starts.
QString next_word(const QString& sql, int at, int* start = nullptr)
{
    // When no word character follows the blanks, as in IS ? or IS 'x', the result is empty and
    // start points at that other character.
    int i = at;
    while (i < sql.size() && sql[i].isSpace()) {
        ++i;
    }
    int j = i;
    while (j < sql.size() && word_char(sql[j])) {
        ++j;
    }
    if (start != nullptr) {
        *start = i;
    }
    return sql.mid(i, j - i).toUpper();
}

// SQLite's IS and IS NOT compare any two values, NULL equal to NULL; the server spells that
// IS [NOT] DISTINCT FROM. Returns the words to write for the IS at `at` and where the text
// goes on, or nothing when the server reads it as it stands (IS NULL, IS NOT NULL, …).
bool null_safe_comparison(const QString& sql, int at, QString& words, int& resume)
{
    static const QStringList keeps{QStringLiteral("NULL"), QStringLiteral("TRUE"), QStringLiteral("FALSE"),
                                   QStringLiteral("UNKNOWN"), QStringLiteral("DISTINCT")};
    // An empty word is not among those kept, so a IS ? becomes a IS NOT DISTINCT FROM ?.
    const QString next = next_word(sql, at + 2);
    if (keeps.contains(next)) {
        return false;
    }
    // The sense turns round: a IS NOT b asks whether the two differ, hence IS DISTINCT FROM, while
    // IS NOT NULL and its like stay as written.
    if (next == QLatin1String("NOT")) {
        int not_at = 0;
        // Called again for its position alone, as any number of blanks or line breaks may stand
        // between IS and NOT.
        next_word(sql, at + 2, &not_at);
        if (keeps.contains(next_word(sql, not_at + 3))) {
            return false;
        }
        words = QStringLiteral("IS DISTINCT FROM");
        resume = not_at + 3;
        return true;
    }
    words = QStringLiteral("IS NOT DISTINCT FROM");
    resume = at + 2;
    return true;
}

// Steps over blanks and leading -- comments to the verb, in upper case, by which the statement is
// classed; an empty result means that the text starts with something else.
QString first_word(const QString& sql)
{
    static const QRegularExpression word(QStringLiteral("^\\s*(?:--[^\\n]*\\n\\s*)*([A-Za-z]+)"));
    const QRegularExpressionMatch match = word.match(sql);
    return match.hasMatch() ? match.captured(1).toUpper() : QString();
}

}  // namespace

// Works through sql with i as the read position: each rule that applies appends its replacement to
// text, moves i past what it consumed and starts the loop again. What no rule claims is copied one
// character at a time. The flags and tables are worked out afterwards, from the translated text.
PgStatement translate_for_server(const QString& sql)
{
    PgStatement out;
    QString& text = out.text;
    text.reserve(sql.size() + 16);
    int next_parameter = 0;
    int i = 0;
    while (i < sql.size()) {
        // This has to come before the other rules, so that a question mark or a keyword within a
        // literal, a quoted name or a comment stays as it is.
        const int after = skip_quoted(sql, i);
        if (after != i) {
            text += sql.midRef(i, after - i);
            i = after;
            continue;
        }
        const QChar c = sql[i];
        if (c == QLatin1Char('?')) {
            int j = i + 1;
            while (j < sql.size() && sql[j].isDigit()) {
                ++j;
            }
            // A numbered mark keeps its number, and a bare one takes the number after the largest
            // so far, as in SQLite: ?, ?5, ? become $1, $5, $6. parameters ends as the largest
            // number, 6, not as the count of marks.
            const int number = j > i + 1 ? sql.midRef(i + 1, j - i - 1).toInt() : ++next_parameter;
            next_parameter = std::max(next_parameter, number);
            out.parameters = std::max(out.parameters, number);
            text += QLatin1Char('$') + QString::number(number);
            i = j;
            continue;
        }
        // SQLite allows ON after CROSS JOIN, where PostgreSQL has a syntax error. The plain JOIN
        // written here needs its ON or USING in turn, so a statement must give one.
        if (word_at(sql, i, QLatin1String("CROSS"))) {
            int j = i + 5;
            while (j < sql.size() && sql[j].isSpace()) {
                ++j;
            }
            if (word_at(sql, j, QLatin1String("JOIN"))) {
                text += QLatin1String("JOIN");
                i = j + 4;
                continue;
            }
        }
        if (word_at(sql, i, QLatin1String("IS"))) {
            QString words;
            int resume = 0;
            if (null_safe_comparison(sql, i, words, resume)) {
                text += words;
                i = resume;
                continue;
            }
        }
        if (word_at(sql, i, QLatin1String("GLOB"))) {
            int j = i + 4;
            while (j < sql.size() && sql[j].isSpace()) {
                ++j;
            }
            // Only a pattern written as a literal can be converted here; with anything else after
            // GLOB, end equals j and the word is copied unchanged.
            const int end = j < sql.size() && sql[j] == QLatin1Char('\'') ? skip_quoted(sql, j) : j;
            if (end > j) {
                // Takes the text between the quotes, undoes the doubled quotes so that the
                // conversion sees the real characters, and doubles them again for the new literal:
                // 'it''s*' gives 'it''s%'.
                QString pattern = sql.mid(j + 1, end - j - 2);
                pattern.replace(QStringLiteral("''"), QStringLiteral("'"));
                pattern = similar_pattern(pattern);
                pattern.replace(QStringLiteral("'"), QStringLiteral("''"));
                text += QStringLiteral("SIMILAR TO '") + pattern + QLatin1Char('\'');
                i = end;
                continue;
            }
        }
        // SQLite's date() of one text: the server would read date('…') as a cast to its date
        // type, before it looks for a function of that name.
        if (word_at(sql, i, QLatin1String("date")) && (i == 0 || sql[i - 1] != QLatin1Char('.'))
            && !text.trimmed().endsWith(QLatin1String("FUNCTION"), Qt::CaseInsensitive)) {
            // Only an opening bracket after the word makes it a call; a column named date falls
            // through and is copied. The conditions above also spare a qualified name and the name
            // being defined by CREATE FUNCTION.
            int j = i + 4;
            while (j < sql.size() && sql[j].isSpace()) {
                ++j;
            }
            if (j < sql.size() && sql[j] == QLatin1Char('(')) {
                text += QLatin1String("tarvo_date(");
                i = j + 1;
                continue;
            }
        }
        // tarvo_now() returns text in the form YYYY-MM-DD HH:MM:SS, as SQLite's keyword does,
        // where the server's own keyword yields a timestamp with time zone. The 17 is the length
        // of the word.
        if (word_at(sql, i, QLatin1String("CURRENT_TIMESTAMP"))) {
            text += QLatin1String("tarvo_now()");
            i += 17;
            continue;
        }
        text += c;
        ++i;
    }

    const QString verb = first_word(text);
    out.returns_rows = verb == QLatin1String("SELECT") || verb == QLatin1String("WITH")
                       || verb == QLatin1String("VALUES") || verb == QLatin1String("SHOW")
                       || verb == QLatin1String("EXPLAIN");
    static const QRegularExpression returning(QStringLiteral("\\bRETURNING\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    // RETURNING makes an INSERT, UPDATE or DELETE hand back rows too, whatever the verb test above
    // decided.
    if (returning.match(text).hasMatch()) {
        out.returns_rows = true;
    }
    out.makes_schema =
        verb == QLatin1String("CREATE") || verb == QLatin1String("DROP") || verb == QLatin1String("ALTER");
    out.inserts = verb == QLatin1String("INSERT");
    // WITH counts as a write for the moment, since it may lead into an INSERT, UPDATE or DELETE;
    // that lets the search for target tables run, and its outcome settles the matter at the end.
    out.writes = !(verb == QLatin1String("SELECT") || verb == QLatin1String("VALUES") || verb == QLatin1String("SHOW")
                   || verb == QLatin1String("EXPLAIN"));

    static const QRegularExpression target(
        QStringLiteral(
            "\\b(?:INSERT\\s+INTO|UPDATE|DELETE\\s+FROM|TRUNCATE(?:\\s+TABLE)?)\\s+\"?([A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    if (out.writes) {
        auto matches = target.globalMatch(text);
        while (matches.hasNext()) {
            const QString table = matches.next().captured(1);
            // ON CONFLICT … DO UPDATE SET matches the pattern with SET in the table's place, so
            // that word is dropped. storage_meta is kept out of the list on purpose.
            if (table.compare(QLatin1String("storage_meta"), Qt::CaseInsensitive) != 0
                && table.compare(QLatin1String("SET"), Qt::CaseInsensitive) != 0) {
                note_table(out.tables, table.toLower());
            }
        }
        // Must follow the search, because the tables written by triggers are derived from those
        // already noted.
        note_trigger_tables(out.tables);
        if (out.makes_schema) {
            note_table(out.tables, schema_mark());
        }
    }
    // A WITH statement counts as a write only if a target table was noted; a plain WITH … SELECT
    // goes back to being a read.
    if (verb == QLatin1String("WITH") && !out.tables.empty()) {
        out.writes = true;
    } else if (verb == QLatin1String("WITH")) {
        out.writes = false;
    }
    return out;
}

// Doubles each quote within the name so that it cannot end the identifier early: a"b becomes
// "a""b".
QString quoted_identifier(const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Cuts at semicolons outside quotes, comments and dollar-quoted bodies, so a function whose $$
// body holds many semicolons stays one statement. The pieces come back in script order, without
// their semicolon and outer blanks.
std::vector<QString> split_script(const QString& script)
{
    std::vector<QString> statements;
    int start = 0;
    int i = 0;
    // A trigger body of SQLite's form (BEGIN … END;) never reaches the server: its schema is
    // written in the server's own form.
    while (i < script.size()) {
        const int after = skip_quoted(script, i);
        if (after != i) {
            i = after;
            continue;
        }
        if (script[i] == QLatin1Char(';')) {
            // Nothing but blanks between two semicolons yields no statement, though start still
            // moves on.
            const QString statement = script.mid(start, i - start).trimmed();
            if (!statement.isEmpty()) {
                statements.push_back(statement);
            }
            start = i + 1;
        }
        ++i;
    }
    // The last statement may lack its semicolon; blanks after the final one add nothing.
    const QString last = script.mid(start).trimmed();
    if (!last.isEmpty()) {
        statements.push_back(last);
    }
    return statements;
}

}  // namespace tarvo
