-- daycount 2.1.0: the day counts and working hours of the daycount library
-- as SQL functions.
--
-- Every function is IMMUTABLE: its answer depends on its arguments and the
-- extension's version alone (the calendars are compiled in; a calendar
-- given as text is that text), so the functions may stand in expression
-- indexes and generated columns.  A change to a shipped calendar is a new
-- version of the extension with its update script; calendar_version() says
-- which data an answer was computed with.  Each is STRICT (NULL in, NULL
-- out) and PARALLEL SAFE.
--
-- calendar: a shipped calendar's name in any letter case (fed, ca, none,
-- us, nyse, uk, target), or the text of a calendar file (daycalc-calendar(5))
-- whose `extends` may name a shipped one; by default 'us'.

\echo Use "CREATE EXTENSION daycount" to load this file. \quit

-- ------------------------------------------------------------ one date

CREATE FUNCTION add_working_days(day date, n integer, calendar text DEFAULT 'us')
RETURNS date
AS 'MODULE_PATHNAME', 'add_working_days'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION add_working_days(date, integer, text) IS
'the n-th working day after day (before it for n < 0; day itself never counted, n = 0 gives day)';

CREATE FUNCTION add_calendar_days(day date, n integer, land text DEFAULT 'any', calendar text DEFAULT 'us')
RETURNS date
AS 'MODULE_PATHNAME', 'add_calendar_days'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION add_calendar_days(date, integer, text, text) IS
'n calendar days from day; a day off lands on itself (any), the next working day (after) or the one before (before)';

CREATE FUNCTION working_days_between(date1 date, date2 date, calendar text DEFAULT 'us',
                                     inclusive boolean DEFAULT false)
RETURNS integer
AS 'MODULE_PATHNAME', 'working_days_between'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION working_days_between(date, date, text, boolean) IS
'the working days after date1 up to date2 (both counted when inclusive, as NETWORKDAYS); negative when date2 < date1';

CREATE FUNCTION is_working_day(day date, calendar text DEFAULT 'us')
RETURNS boolean
AS 'MODULE_PATHNAME', 'is_working_day'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION is_working_day(date, text) IS
'whether day is neither a weekend day of the calendar nor a day a holiday is observed on';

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

-- ------------------------------------------------------------ working hours
--
-- add_working_time(timestamptz, interval, calendar text), working_time_between(timestamptz,
-- timestamptz, calendar text) and is_open(timestamptz, calendar text) come with the version
-- that brings working hours, in its script and in the update script to it.

-- ------------------------------------------------------------ working hours
--
-- Working time: the real time inside the openings of the calendar's
-- working days, in its zone (a calendar file's [hours] and zone; nyse's
-- session with its early closes).  hours gives openings of every working
-- day instead ('09:00-12:00,13:00-17:00'), zone the zone of a calendar
-- that names none ('America/New_York'); '' is the calendar's own.  A
-- calendar without hours, or without a zone, given none is refused: the
-- server's own zone never counts.  Instants count whole seconds (a finer
-- time from the start of its second, a duration's fraction dropped); a
-- duration is hours, minutes and seconds: one of months or days is refused.

CREATE FUNCTION add_working_time(t timestamptz, duration interval, calendar text DEFAULT 'us',
                                 hours text DEFAULT '', zone text DEFAULT '')
RETURNS timestamptz
AS 'MODULE_PATHNAME', 'add_working_time'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION add_working_time(timestamptz, interval, text, text, text) IS
'the instant duration of working time after t (before it when negative): it ends at a close when the time runs out there';

CREATE FUNCTION working_time_between(t1 timestamptz, t2 timestamptz, calendar text DEFAULT 'us',
                                     hours text DEFAULT '', zone text DEFAULT '')
RETURNS interval
AS 'MODULE_PATHNAME', 'working_time_between'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION working_time_between(timestamptz, timestamptz, text, text, text) IS
'the working time from t1 up to t2, in hours, minutes and seconds; negative when t2 < t1';

CREATE FUNCTION is_open(t timestamptz, calendar text DEFAULT 'us', hours text DEFAULT '', zone text DEFAULT '')
RETURNS boolean
AS 'MODULE_PATHNAME', 'is_open'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION is_open(timestamptz, text, text, text) IS
'whether t lies in an opening of the calendar''s working hours (an opening''s end is closed)';
