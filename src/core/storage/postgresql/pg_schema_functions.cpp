/*
 * Supplies one SQL script that gives a PostgreSQL server the non-date functions, aggregates and
 * the unary plus that SQLite statements expect. The printf overloads turn their arguments into a
 * text array and hand it to tarvo_printf, which consumes the format one conversion at a time. The
 * aggregates keep their running value through a step function, and the overloads of ifnull cover
 * the argument types that may meet in one call. Order matters in the script: a helper stands
 * before the SQL function, aggregate or operator built on it, because the server looks it up when
 * that object is created.
 */
#include "core/storage/postgresql/pg_schema_sql.h"

namespace tarvo {

// SQLite's functions besides the dates that the program's statements use, with SQLite's results.
const char* pg_other_functions_sql()
{
    // In tarvo_printf, '%05.1f' with '-2.25' rounds to -2.3, splits into sign '-' and piece '2.3',
    // pads the piece to four places and gives '-02.3'. GREATEST guards the padding, since lpad and
    // rpad cut a text longer than the width. '%%' uses up no argument; a missing argument prints
    // as an empty text or as 0. The two-argument max and min return NULL when either side is NULL,
    // where GREATEST and LEAST would skip it. total starts from 0, so no rows give 0; group_concat
    // starts from NULL, so the first value gets no separator before it.
    return R"SQL(
-- SQLite's printf for the conversions %d, %i, %f, %s and %%, with flags (- + space 0), a width
-- and a precision; the arguments arrive as texts.
CREATE FUNCTION tarvo_printf(format text, args text[]) RETURNS text LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    out text := '';
    rest text := format;
    f text[];
    arg text;
    n integer := 0;
    value numeric;
    piece text;
    sign text;
    width integer;
    digits integer;
BEGIN
    IF format IS NULL THEN
        RETURN NULL;
    END IF;
    LOOP
        f := regexp_match(rest, '^([^%]*)%([-+ 0]*)([0-9]*)(?:\.([0-9]*))?([difs%])(.*)$', 's');
        IF f IS NULL THEN
            IF strpos(rest, '%') > 0 THEN
                RAISE EXCEPTION 'printf format "%" is not supported', format USING ERRCODE = '0A000';
            END IF;
            RETURN out || rest;
        END IF;
        out := out || f[1];
        rest := f[6];
        IF f[5] = '%' THEN
            out := out || '%';
            CONTINUE;
        END IF;
        n := n + 1;
        arg := args[n];
        width := COALESCE(NULLIF(f[3], '')::integer, 0);
        IF f[5] = 's' THEN
            piece := COALESCE(arg, '');
            IF f[4] IS NOT NULL THEN
                piece := left(piece, COALESCE(NULLIF(f[4], '')::integer, 0));
            END IF;
            sign := '';
        ELSE
            value := CASE WHEN btrim(arg) ~ '^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$'
                          THEN btrim(arg)::numeric ELSE 0 END;
            IF f[5] = 'f' THEN
                -- A real number rounds as the double it reads as (SQLite binds it as one).
                digits := COALESCE(NULLIF(f[4], '')::integer, CASE WHEN f[4] IS NULL THEN 6 ELSE 0 END);
                value := round(value::double precision::text::numeric, digits);
            ELSE
                value := trunc(value);
            END IF;
            piece := abs(value)::text;
            sign := CASE WHEN value < 0 OR (f[5] = 'f' AND btrim(arg) LIKE '-%' AND btrim(arg)::numeric < 0) THEN '-'
                         WHEN strpos(f[2], '+') > 0 THEN '+'
                         WHEN strpos(f[2], ' ') > 0 THEN ' '
                         ELSE '' END;
        END IF;
        IF strpos(f[2], '-') > 0 THEN
            piece := rpad(sign || piece, GREATEST(width, length(sign || piece)));
        ELSIF strpos(f[2], '0') > 0 AND f[5] <> 's' THEN
            piece := sign || lpad(piece, GREATEST(width - length(sign), length(piece)), '0');
        ELSE
            piece := lpad(sign || piece, GREATEST(width, length(sign || piece)));
        END IF;
        out := out || piece;
    END LOOP;
END
$$;

CREATE FUNCTION printf(format text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT tarvo_printf(format, '{}')
$$;

CREATE FUNCTION printf(format text, VARIADIC args text[]) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT tarvo_printf(format, args)
$$;

CREATE FUNCTION printf(format text, VARIADIC args double precision[]) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT tarvo_printf(format, args::text[])
$$;

CREATE FUNCTION printf(format text, VARIADIC args bigint[]) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT tarvo_printf(format, args::text[])
$$;

CREATE FUNCTION ifnull(value text, otherwise text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT COALESCE(value, otherwise)
$$;

CREATE FUNCTION ifnull(value bigint, otherwise bigint) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT COALESCE(value, otherwise)
$$;

CREATE FUNCTION ifnull(value double precision, otherwise double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT COALESCE(value, otherwise)
$$;

CREATE FUNCTION ifnull(value bigint, otherwise text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT COALESCE(value::text, otherwise)
$$;

CREATE FUNCTION ifnull(value double precision, otherwise text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT COALESCE(value::text, otherwise)
$$;

CREATE FUNCTION instr(haystack text, needle text) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT strpos(haystack, needle)
$$;

-- SQLite's json_each over the program's lists of ids: each element's position and its value.
CREATE FUNCTION json_each(list text) RETURNS TABLE (key bigint, value bigint) LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
SELECT e.n - 1, e.v::bigint FROM jsonb_array_elements_text(list::jsonb) WITH ORDINALITY AS e(v, n)
$$;

CREATE AGGREGATE total(double precision) (SFUNC = float8pl, STYPE = double precision, INITCOND = '0');

CREATE FUNCTION tarvo_concat_step(joined text, value text, separator text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN value IS NULL THEN joined WHEN joined IS NULL THEN value
            ELSE joined || COALESCE(separator, '') || value END
$$;

CREATE FUNCTION tarvo_concat_step(joined text, value text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT tarvo_concat_step(joined, value, ',')
$$;

CREATE AGGREGATE group_concat(text) (SFUNC = tarvo_concat_step, STYPE = text);

CREATE AGGREGATE group_concat(text, text) (SFUNC = tarvo_concat_step, STYPE = text);

CREATE FUNCTION max(a anycompatible, b anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN a IS NULL OR b IS NULL THEN NULL WHEN a >= b THEN a ELSE b END
$$;

CREATE FUNCTION min(a anycompatible, b anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN a IS NULL OR b IS NULL THEN NULL WHEN a <= b THEN a ELSE b END
$$;

-- SQLite's planner hint `+column` on a text leaves the value as it is.
CREATE FUNCTION tarvo_same_text(value text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT value
$$;

CREATE OPERATOR + (RIGHTARG = text, FUNCTION = tarvo_same_text);
)SQL";
}

}  // namespace tarvo
