-- daycount 0.9.0: the oldest version an update starts from, kept so that
-- the path of updates from it is installed and tested (test/sql/update.sql):
-- the four counts of one date, as 2.0.0 has them.  The sets of days,
-- calendars() and calendar_version() came with 2.0.0
-- (daycount--0.9.0--2.0.0.sql).

\echo Use "CREATE EXTENSION daycount VERSION '0.9.0'" to load this file. \quit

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
