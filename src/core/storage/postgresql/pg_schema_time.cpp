/*
 * Builds the SQL script of the server's date functions. tarvo_moment reads a text into a count of
 * milliseconds, tarvo_modified applies the modifiers to it from left to right, and tarvo_civil
 * turns a count back into fields for the date, datetime and strftime outputs. A NULL jd marks a
 * moment that cannot be read and ends as a NULL result, while certain known modifiers raise an
 * error instead. julianday, date and datetime first try the stored forms or a single shift from
 * now, which need no parsing loop. Helpers precede the SQL functions that call them, since the
 * server checks those bodies on creation.
 */
#include "core/storage/postgresql/pg_schema_sql.h"

namespace tarvo {

// SQLite's reading of dates and times: its text forms, Julian days kept as whole milliseconds,
// its modifiers ('+N days', 'start of day', …) and its outputs, so that a statement gives the
// same result on both engines. 'now' is the statement's moment in UTC, as SQLite takes it.
const char* pg_time_functions_sql()
{
    // The count puts 1970-01-01 00:00 UTC at 210866760000000. Julian days turn at noon, so
    // tarvo_civil adds 43200000 before it splits off the day. exact says that the parsed fields
    // still match jd; a shift or a zone offset clears it, and the fields must then come from
    // tarvo_civil. tarvo_day_ms is linear in d, so an overlong day rolls over: '2024-01-31' with
    // '+1 month' becomes month 2, day 31, and reads back as 2024-03-02. The fraction of a month
    // counts as part of 30 days. In strftime an unknown conversion makes the whole result NULL.
    return R"SQL(
CREATE FUNCTION tarvo_now() RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT to_char(statement_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS')
$$;

CREATE FUNCTION tarvo_now_ms() RETURNS bigint LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT 210866760000000 + floor(extract(epoch FROM statement_timestamp()) * 1000)::bigint
$$;

CREATE FUNCTION tarvo_day_ms(y integer, m integer, d integer) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT trunc((36525 * (y - (m <= 2)::integer + 4716) / 100 + 306001 * (m + 12 * (m <= 2)::integer + 1) / 10000 + d
              + 2 - (y - (m <= 2)::integer) / 100 + (y - (m <= 2)::integer) / 100 / 4 - 1524.5::double precision)
             * 86400000)::bigint
$$;

CREATE FUNCTION tarvo_moment(value text, OUT jd bigint, OUT y integer, OUT mo integer, OUT d integer,
                             OUT h integer, OUT mi integer, OUT s double precision, OUT exact boolean)
LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
DECLARE
    f text[];
    tz integer := 0;
    r double precision;
BEGIN
    exact := false;
    IF value IS NULL THEN
        RETURN;
    END IF;
    f := regexp_match(value, '^(-?)([0-9]{4})-([0-9]{2})-([0-9]{2})[[:space:]T]*(?:([0-9]{2}):([0-9]{2})(?::([0-9]{2})(\.[0-9]+)?)?[[:space:]]*(?:([Zz])|([+-])([0-9]{2}):([0-9]{2}))?[[:space:]]*)?$');
    IF f IS NOT NULL THEN
        y := f[2]::integer;
        IF f[1] = '-' THEN
            y := -y;
        END IF;
        mo := f[3]::integer;
        d := f[4]::integer;
        IF mo < 1 OR mo > 12 OR d < 1 OR d > 31 THEN
            RETURN;
        END IF;
        f := f[5:12];
    ELSE
        f := regexp_match(value, '^([0-9]{2}):([0-9]{2})(?::([0-9]{2})(\.[0-9]+)?)?[[:space:]]*(?:([Zz])|([+-])([0-9]{2}):([0-9]{2}))?[[:space:]]*$');
        IF f IS NULL THEN
            IF lower(value) = 'now' THEN
                jd := tarvo_now_ms();
                RETURN;
            END IF;
            IF value ~ '^[[:space:]]*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?[[:space:]]*$' THEN
                r := value::double precision;
                IF r >= 0 AND r < 5373484.5 THEN
                    jd := trunc(r * 86400000 + 0.5)::bigint;
                END IF;
            END IF;
            RETURN;
        END IF;
        y := 2000;
        mo := 1;
        d := 1;
    END IF;
    h := 0;
    mi := 0;
    s := 0;
    IF f[1] IS NOT NULL THEN
        h := f[1]::integer;
        mi := f[2]::integer;
        s := COALESCE(f[3]::integer, 0) + COALESCE(('0' || f[4])::double precision, 0);
        IF h > 24 OR mi > 59 OR s >= 60 THEN
            RETURN;
        END IF;
        IF f[6] IS NOT NULL THEN
            IF f[7]::integer > 14 OR f[8]::integer > 59 THEN
                RETURN;
            END IF;
            tz := (f[7]::integer * 60 + f[8]::integer) * CASE WHEN f[6] = '-' THEN -1 ELSE 1 END;
        END IF;
    END IF;
    IF y < -4713 THEN
        RETURN;
    END IF;
    jd := tarvo_day_ms(y, mo, d) + h * 3600000 + mi * 60000 + trunc(s * 1000 + 0.5)::bigint - tz * 60000;
    exact := tz = 0;
END
$$;

-- The civil date and time of a moment (milliseconds of the Julian day count).
CREATE FUNCTION tarvo_civil(jd bigint, OUT y integer, OUT mo integer, OUT d integer,
                            OUT h integer, OUT mi integer, OUT s double precision)
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    z integer;
    a integer;
    b integer;
    c integer;
    dd integer;
    e integer;
    day_ms integer;
BEGIN
    z := ((jd + 43200000) / 86400000)::integer;
    a := trunc((z - 1867216.25::double precision) / 36524.25)::integer;
    a := z + 1 + a - a / 4;
    b := a + 1524;
    c := trunc((b - 122.1::double precision) / 365.25)::integer;
    dd := (36525 * (c & 32767)) / 100;
    e := trunc((b - dd) / 30.6001::double precision)::integer;
    d := b - dd - trunc(30.6001::double precision * e)::integer;
    mo := CASE WHEN e < 14 THEN e - 1 ELSE e - 13 END;
    y := CASE WHEN mo > 2 THEN c - 4716 ELSE c - 4715 END;
    day_ms := ((jd + 43200000) % 86400000)::integer;
    s := (day_ms % 60000) / 1000.0::double precision;
    mi := (day_ms / 60000) % 60;
    h := day_ms / 60000 / 60;
END
$$;

-- A moment after SQLite's date and time modifiers; jd NULL when a modifier is unreadable.
CREATE FUNCTION tarvo_modified(value text, modifiers text[], OUT jd bigint, OUT y integer, OUT mo integer,
                               OUT d integer, OUT h integer, OUT mi integer, OUT s double precision,
                               OUT exact boolean)
LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
DECLARE
    modifier text;
    f text[];
    r double precision;
    unit text;
    whole integer;
    x integer;
    scale double precision;
    reach double precision;
BEGIN
    SELECT * INTO jd, y, mo, d, h, mi, s, exact FROM tarvo_moment(value);
    IF jd IS NULL THEN
        RETURN;
    END IF;
    FOREACH modifier IN ARRAY COALESCE(modifiers, '{}') LOOP
        IF modifier IS NULL THEN
            jd := NULL;
            RETURN;
        END IF;
        f := regexp_match(modifier, '^([+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)[[:space:]]+([A-Za-z]{3,10})$');
        IF f IS NOT NULL THEN
            r := f[1]::double precision;
            unit := lower(f[2]);
            IF right(unit, 1) = 's' THEN
                unit := left(unit, -1);
            END IF;
            scale := CASE unit WHEN 'second' THEN 1 WHEN 'minute' THEN 60 WHEN 'hour' THEN 3600
                               WHEN 'day' THEN 86400 WHEN 'month' THEN 2592000 WHEN 'year' THEN 31536000 END;
            reach := CASE unit WHEN 'second' THEN 4.6427e14 WHEN 'minute' THEN 7.7379e12 WHEN 'hour' THEN 1.2897e11
                               WHEN 'day' THEN 5373485.0 WHEN 'month' THEN 176546.0 ELSE 14713.0 END;
            IF scale IS NULL OR abs(r) >= reach THEN
                jd := NULL;
                RETURN;
            END IF;
            IF unit IN ('month', 'year') THEN
                IF NOT exact THEN
                    SELECT * INTO y, mo, d, h, mi, s FROM tarvo_civil(jd);
                END IF;
                whole := trunc(r)::integer;
                IF unit = 'month' THEN
                    mo := mo + whole;
                    x := CASE WHEN mo > 0 THEN (mo - 1) / 12 ELSE (mo - 12) / 12 END;
                    y := y + x;
                    mo := mo - x * 12;
                ELSE
                    y := y + whole;
                END IF;
                IF y < -4713 OR y > 9999 THEN
                    jd := NULL;
                    RETURN;
                END IF;
                jd := tarvo_day_ms(y, mo, d) + h * 3600000 + mi * 60000 + trunc(s * 1000 + 0.5)::bigint;
                r := r - whole;
            END IF;
            jd := jd + trunc(r * 1000 * scale + CASE WHEN r < 0 THEN -0.5 ELSE 0.5 END)::bigint;
            exact := false;
        ELSIF lower(modifier) IN ('start of day', 'start of month', 'start of year') THEN
            IF NOT exact THEN
                SELECT * INTO y, mo, d, h, mi, s FROM tarvo_civil(jd);
            END IF;
            IF lower(modifier) <> 'start of day' THEN
                d := 1;
                IF lower(modifier) = 'start of year' THEN
                    mo := 1;
                END IF;
            END IF;
            h := 0;
            mi := 0;
            s := 0;
            jd := tarvo_day_ms(y, mo, d);
            exact := true;
        ELSIF lower(modifier) ~ '^(localtime|utc|unixepoch|julianday|auto|subsec|subsecond|weekday )' THEN
            RAISE EXCEPTION 'date modifier "%" is not supported', modifier USING ERRCODE = '0A000';
        ELSE
            jd := NULL;
            RETURN;
        END IF;
    END LOOP;
    IF jd < 0 OR jd > 464269060799999 THEN
        jd := NULL;
    END IF;
END
$$;

CREATE FUNCTION tarvo_year_text(y integer) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN y < 0 THEN '-' ELSE '' END || lpad(abs(y)::text, 4, '0')
$$;

CREATE FUNCTION tarvo_date_text(value text, modifiers text[]) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT CASE WHEN m.jd IS NULL THEN NULL
            WHEN m.exact THEN tarvo_year_text(m.y) || '-' || lpad(m.mo::text, 2, '0') || '-' || lpad(m.d::text, 2, '0')
            ELSE (SELECT tarvo_year_text(c.y) || '-' || lpad(c.mo::text, 2, '0') || '-' || lpad(c.d::text, 2, '0')
                  FROM tarvo_civil(m.jd) c) END
FROM tarvo_modified(value, modifiers) m
$$;

CREATE FUNCTION tarvo_datetime_text(value text, modifiers text[]) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT CASE WHEN m.jd IS NULL THEN NULL
            WHEN m.exact THEN tarvo_year_text(m.y) || '-' || lpad(m.mo::text, 2, '0') || '-' || lpad(m.d::text, 2, '0')
                              || ' ' || lpad(m.h::text, 2, '0') || ':' || lpad(m.mi::text, 2, '0') || ':'
                              || lpad(trunc(m.s)::integer::text, 2, '0')
            ELSE (SELECT tarvo_year_text(c.y) || '-' || lpad(c.mo::text, 2, '0') || '-' || lpad(c.d::text, 2, '0')
                         || ' ' || lpad(c.h::text, 2, '0') || ':' || lpad(c.mi::text, 2, '0') || ':'
                         || lpad(trunc(c.s)::integer::text, 2, '0')
                  FROM tarvo_civil(m.jd) c) END
FROM tarvo_modified(value, modifiers) m
$$;

-- The moment of a text, in milliseconds of the Julian day count; NULL when SQLite cannot read it.
CREATE FUNCTION tarvo_moment_ms(value text) RETURNS bigint LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT (tarvo_moment(value)).jd
$$;

CREATE FUNCTION tarvo_modified_ms(value text, modifiers text[]) RETURNS bigint LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT (tarvo_modified(value, modifiers)).jd
$$;

-- The stored forms ('YYYY-MM-DD', 'YYYY-MM-DD HH:MM:SS', 'YYYY-MM-DDTHH:MM:SS') and 'now' are
-- reckoned by expressions the planner writes into the statement, with no function call per
-- row; every other text goes the long way. A wrapper passes on its own arguments, never an
-- expression it would then reckon once per use.
-- A valid moment in one of the stored forms, which the server's own reading of timestamps reads
-- as SQLite does (the rest, the hour 24 among them, go the long way).
CREATE FUNCTION tarvo_plain_form(value text) RETURNS boolean LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN (value LIKE '____-__-__ __:__:__' OR value LIKE '____-__-__T__:__:__' OR value LIKE '____-__-__')
                 AND translate(value, '0123456789', '') IN ('-- ::', '--T::', '--')
            THEN substr(value, 1, 4) >= '0001' AND substr(value, 9, 2) >= '01'
       AND substr(value, 9, 2) <= CASE substr(value, 6, 2) WHEN '01' THEN '31' WHEN '03' THEN '31'
                                      WHEN '02' THEN CASE WHEN substr(value, 1, 4)::integer % 4 = 0
                                                               AND (substr(value, 1, 4)::integer % 100 <> 0
                                                                    OR substr(value, 1, 4)::integer % 400 = 0)
                                                          THEN '29' ELSE '28' END
                                      WHEN '04' THEN '30' WHEN '05' THEN '31' WHEN '06' THEN '30' WHEN '07' THEN '31'
                                      WHEN '08' THEN '31' WHEN '09' THEN '30' WHEN '10' THEN '31' WHEN '11' THEN '30'
                                      WHEN '12' THEN '31' ELSE '' END
       AND (length(value) = 10 OR (substr(value, 12, 2) < '24' AND substr(value, 15, 2) < '60'
                                   AND substr(value, 18, 2) < '60'))
            ELSE false END
$$;

CREATE FUNCTION tarvo_jd_ms(value text) RETURNS bigint LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT CASE WHEN tarvo_plain_form(value) THEN 210866760000000 + (extract(epoch FROM value::timestamp) * 1000)::bigint
            WHEN value = 'now' THEN tarvo_now_ms()
            ELSE tarvo_moment_ms(value) END
$$;

-- '±N days' (hours, minutes, seconds) from now: a single modifier of the common form.
CREATE FUNCTION tarvo_near_now(value text, modifiers text[]) RETURNS boolean LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT value = 'now' AND cardinality(modifiers) = 1
       AND modifiers[1] ~* '^[+-]?[0-9]{1,5}(\.[0-9]*)? (day|hour|minute|second)s?$'
$$;

CREATE FUNCTION tarvo_shift_ms(modifier text) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT trunc(split_part(modifier, ' ', 1)::double precision * 1000
             * CASE left(lower(split_part(modifier, ' ', 2)), 3)
                   WHEN 'day' THEN 86400 WHEN 'hou' THEN 3600 WHEN 'min' THEN 60 ELSE 1 END
             + CASE WHEN left(modifier, 1) = '-' THEN -0.5 ELSE 0.5 END)::bigint
$$;

CREATE FUNCTION tarvo_utc(ms bigint) RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT timestamp '1970-01-01' + (ms - 210866760000000) * interval '1 millisecond'
$$;

CREATE FUNCTION julianday(value text) RETURNS double precision LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT tarvo_jd_ms(value)::double precision / 86400000
$$;

CREATE FUNCTION julianday(value text, VARIADIC modifiers text[]) RETURNS double precision
LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT CASE WHEN tarvo_near_now(value, modifiers) THEN (tarvo_now_ms() + tarvo_shift_ms(modifiers[1]))::double precision
            ELSE tarvo_modified_ms(value, modifiers)::double precision END / 86400000
$$;

CREATE FUNCTION julianday(value double precision) RETURNS double precision LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT CASE WHEN value >= 0 AND value < 5373484.5 THEN trunc(value * 86400000 + 0.5) / 86400000 END
$$;

CREATE FUNCTION "date"(value text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT CASE WHEN tarvo_plain_form(value) THEN substr(value, 1, 10)
            WHEN value = 'now' THEN to_char(tarvo_utc(tarvo_now_ms()), 'YYYY-MM-DD')
            ELSE tarvo_date_text(value, NULL) END
$$;

CREATE FUNCTION "date"(value text, VARIADIC modifiers text[]) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT CASE WHEN tarvo_near_now(value, modifiers)
            THEN to_char(tarvo_utc(tarvo_now_ms() + tarvo_shift_ms(modifiers[1])), 'YYYY-MM-DD')
            ELSE tarvo_date_text(value, modifiers) END
$$;

CREATE FUNCTION datetime(value text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT CASE WHEN tarvo_plain_form(value)
            THEN substr(value, 1, 10) || ' ' || CASE WHEN length(value) = 10 THEN '00:00:00' ELSE substr(value, 12) END
            WHEN value = 'now' THEN to_char(tarvo_utc(tarvo_now_ms()), 'YYYY-MM-DD HH24:MI:SS')
            ELSE tarvo_datetime_text(value, NULL) END
$$;

CREATE FUNCTION datetime(value text, VARIADIC modifiers text[]) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT CASE WHEN tarvo_near_now(value, modifiers)
            THEN to_char(tarvo_utc(tarvo_now_ms() + tarvo_shift_ms(modifiers[1])), 'YYYY-MM-DD HH24:MI:SS')
            ELSE tarvo_datetime_text(value, modifiers) END
$$;

-- A number as C's %.16g writes it.
CREATE FUNCTION tarvo_sixteen_digits(value double precision) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN value = 0 THEN '0'
            ELSE rtrim(rtrim(round(value::text::numeric, 15 - floor(log(abs(value::text::numeric)))::integer)::text, '0'), '.') END
$$;

CREATE FUNCTION strftime(format text, value text, VARIADIC modifiers text[] DEFAULT NULL) RETURNS text
LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
DECLARE
    m record;
    c record;
    out text := '';
    i integer := 1;
    ch text;
    day_of_year integer;
    week_day integer;
BEGIN
    IF format IS NULL THEN
        RETURN NULL;
    END IF;
    SELECT * INTO m FROM tarvo_modified(value, modifiers);
    IF m.jd IS NULL THEN
        RETURN NULL;
    END IF;
    IF m.exact THEN
        SELECT m.y, m.mo, m.d, m.h, m.mi, m.s INTO c;
    ELSE
        SELECT * INTO c FROM tarvo_civil(m.jd);
    END IF;
    WHILE i <= length(format) LOOP
        ch := substr(format, i, 1);
        IF ch <> '%' THEN
            out := out || ch;
        ELSE
            i := i + 1;
            ch := substr(format, i, 1);
            day_of_year := ((m.jd - tarvo_day_ms(c.y, 1, 1) - c.h * 3600000 - c.mi * 60000
                             - trunc(c.s * 1000 + 0.5)::bigint + 43200000) / 86400000)::integer;
            week_day := (((m.jd + 43200000) / 86400000) % 7)::integer;
            out := out || CASE ch
                WHEN 'd' THEN lpad(c.d::text, 2, '0')
                WHEN 'f' THEN to_char(LEAST(c.s, 59.999::double precision), 'FM00.000')
                WHEN 'H' THEN lpad(c.h::text, 2, '0')
                WHEN 'j' THEN lpad((day_of_year + 1)::text, 3, '0')
                WHEN 'J' THEN tarvo_sixteen_digits(m.jd::double precision / 86400000)
                WHEN 'm' THEN lpad(c.mo::text, 2, '0')
                WHEN 'M' THEN lpad(c.mi::text, 2, '0')
                WHEN 's' THEN (m.jd / 1000 - 210866760000)::text
                WHEN 'S' THEN lpad(trunc(c.s)::integer::text, 2, '0')
                WHEN 'w' THEN (((m.jd + 129600000) / 86400000) % 7)::text
                WHEN 'W' THEN lpad(((day_of_year + 7 - week_day) / 7)::text, 2, '0')
                WHEN 'Y' THEN CASE WHEN c.y >= 0 THEN lpad(c.y::text, 4, '0') WHEN c.y > -100 THEN '-' || lpad((-c.y)::text, 3, '0')
                                   ELSE c.y::text END
                WHEN '%' THEN '%'
                END;
            IF out IS NULL THEN
                RETURN NULL;
            END IF;
        END IF;
        i := i + 1;
    END LOOP;
    RETURN out;
END
$$;

-- The server reads date('…') with one literal as a cast to its own date type, whatever functions
-- exist; statements reach it with that call spelled tarvo_date (and the name date is quoted here,
-- where it names the function).
CREATE FUNCTION tarvo_date(value text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT date(value)
$$;

CREATE FUNCTION tarvo_date(value text, VARIADIC modifiers text[]) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT date(value, VARIADIC modifiers)
$$;
)SQL";
}

}  // namespace tarvo
