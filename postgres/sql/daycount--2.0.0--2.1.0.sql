-- daycount 2.0.0 to 2.1.0: working hours, add_working_time(),
-- working_time_between() and is_open(), new functions beside those of
-- 2.0.0, which stay as they were.

\echo Use "ALTER EXTENSION daycount UPDATE TO '2.1.0'" to load this file. \quit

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
