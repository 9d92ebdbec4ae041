-- daycount 0.9.0 to 2.0.0: the sets of days, calendars() and
-- calendar_version().  The calendars are those of 0.9.0: an answer stored
-- under 0.9.0 (an index, a generated column) stays right.

\echo Use "ALTER EXTENSION daycount UPDATE TO '2.0.0'" to load this file. \quit

-- ------------------------------------------------------------ sets of days

CREATE FUNCTION working_days(first_day date, last_day date, calendar text DEFAULT 'us')
RETURNS SETOF date
AS 'MODULE_PATHNAME', 'working_days'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION working_days(date, date, text) IS
'the working days from first_day to last_day, both included, in order';

CREATE FUNCTION days_off(first_day date, last_day date, calendar text DEFAULT 'us')
RETURNS TABLE(day date, name text)
AS 'MODULE_PATHNAME', 'days_off'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION days_off(date, date, text) IS
'the days off from first_day to last_day, each named by its holidays (joined by "; ") or weekend';

CREATE FUNCTION holidays(first_year integer, last_year integer, calendar text DEFAULT 'us')
RETURNS TABLE(day date, name text, actual date)
AS 'MODULE_PATHNAME', 'holidays'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION holidays(integer, integer, text) IS
'the holidays observed in first_year to last_year by day; actual is the day of the rule when it is observed on another';

-- ------------------------------------------------------------ calendars

CREATE FUNCTION calendars()
RETURNS TABLE(name text, description text, first_year integer, last_year integer)
AS 'MODULE_PATHNAME', 'calendars'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION calendars() IS
'the shipped calendars, with the years each counts over';

CREATE FUNCTION calendar_version(calendar text DEFAULT 'us')
RETURNS text
AS 'MODULE_PATHNAME', 'calendar_version'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION calendar_version(text) IS
'VERSION:DIGEST: the extension''s version and a digest of the calendar''s weekend, years and holidays';
