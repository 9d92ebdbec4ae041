-- Working hours: add_working_time, working_time_between and is_open over
-- a calendar's own hours and zone (nyse, target, a calendar text), or the
-- hours and zone given; instants in whole seconds; the faults.
SET DateStyle = ISO;
SET TimeZone = 'America/New_York';
SET IntervalStyle = postgres;
-- Every day from 00:00 to 24:00 in New York, for the days the clocks change.
\set all_day 'name = "all day"\ndescription = "d"\nextends = "none"\nweekend = []\nzone = "America/New_York"\n[hours]\nworking = ["00:00-24:00"]\n'

-- add_working_time: it ends at a close when the time runs out there, and
-- at an opening going back.  nyse: Thanksgiving (Thursday 2027-11-25) is
-- closed, the Friday after closes at 13:00.
SELECT t, duration, split_part(calendar, E'\n', 1) AS calendar, hours, zone, add_working_time(t, duration, calendar, hours, zone) AS ends
  FROM (VALUES ('2027-11-24 15:00'::timestamptz, '2 hours'::interval, 'nyse', '', ''),
               ('2027-11-26 12:00', '2 hours', 'nyse', '', ''),            -- 1h to the early close, 1h on Monday
               ('2027-11-26 10:30', '-2 hours', 'nyse', '', ''),
               ('2027-11-29 09:30', '-30 minutes', 'nyse', '', ''),        -- the early close, going back
               ('2027-01-08 16:00', '1 hour', 'none', '09:00-17:00', 'America/New_York'),   -- Friday: 17:00, not Monday
               ('2027-01-08 16:30', '1 hour', 'none', '09:00-17:00', 'America/New_York'),   -- Monday 09:30
               ('2027-01-09 10:00', '1 hour', 'none', '09:00-17:00', 'America/New_York'),   -- Saturday: Monday 10:00
               ('2027-01-09 10:00', '0', 'none', '09:00-17:00', 'America/New_York'),        -- nothing added, open or not
               ('2027-01-11 09:00', '-1 hour', 'none', '09:00-17:00', 'America/New_York'),  -- Friday 16:00
               ('2027-01-11 11:00', '2 hours', 'none', '09:00-12:00,13:00-17:00', 'America/New_York'),
               ('2027-01-15 15:00', '8 hours', 'fed', '09:00-17:00', 'America/New_York'),   -- Monday is MLK Day
               ('2027-01-15 15:00', '8 hours', 'FED', '09:00-17:00', 'America/Chicago'),
               ('2027-03-14 01:30', '1 hour', :'all_day', '', ''),                      -- the clocks go forward
               ('2027-12-30 17:00', '3 hours', 'target', '', '')) AS t(t, duration, calendar, hours, zone);

-- working_time_between: the time in [t1, t2), minus that of [t2, t1).
SELECT t1, t2, split_part(calendar, E'\n', 1) AS calendar, working_time_between(t1, t2, calendar, hours, zone) AS working
  FROM (VALUES ('2027-01-08 16:00'::timestamptz, '2027-01-11 10:00'::timestamptz, 'none', '09:00-17:00', 'America/New_York'),
               ('2027-01-11 10:00', '2027-01-08 16:00', 'none', '09:00-17:00', 'America/New_York'),
               ('2027-01-09 10:00', '2027-01-10 10:00', 'none', '09:00-17:00', 'America/New_York'),
               ('2027-11-22 00:00', '2027-11-29 00:00', 'nyse', '', ''),   -- 3 x 6:30, Thanksgiving, 3:30
               ('2027-01-01 00:00', '2028-01-01 00:00', 'nyse', '', ''),
               ('2027-03-14 00:00', '2027-03-15 00:00', :'all_day', '', ''),   -- 23 hours
               ('2027-11-07 00:00', '2027-11-08 00:00', :'all_day', '', '')) AS t(t1, t2, calendar, hours, zone);

-- The answer of working_time_between added again gives the second instant
-- when it is a close or lies in an opening.
SELECT t, u, add_working_time(t, working_time_between(t, u, 'nyse'), 'nyse') = u AS back_again
  FROM (VALUES ('2027-11-24 15:00'::timestamptz, '2027-11-26 13:00'::timestamptz),
               ('2027-11-24 15:00', '2027-12-01 11:17:45'),
               ('2027-12-01 11:17:45', '2027-11-24 15:00')) AS t(t, u);

-- is_open: an opening's start is open, its end closed.
SELECT t, calendar, is_open(t, calendar, hours, zone) AS open
  FROM (VALUES ('2027-11-24 09:29:59'::timestamptz, 'nyse', '', ''),
               ('2027-11-24 09:30', 'nyse', '', ''),
               ('2027-11-24 15:59:59', 'nyse', '', ''),
               ('2027-11-24 16:00', 'nyse', '', ''),
               ('2027-11-25 12:00', 'nyse', '', ''),               -- Thanksgiving
               ('2027-11-26 12:59:59', 'nyse', '', ''),
               ('2027-11-26 13:00', 'nyse', '', ''),
               ('2027-01-08 17:00', 'none', '09:00-17:00', 'America/New_York'),
               ('2027-01-08 16:00', 'target', '', ''),             -- 22:00 in Frankfurt
               ('2027-01-08 11:59:59', 'target', '', 'Europe/Berlin'), -- its own zone named again
               ('2027-01-08 12:00', 'target', '', ''))
       AS t(t, calendar, hours, zone);

-- A calendar text with its zone, [hours] and a short day.
SELECT add_working_time('2027-12-23 16:00', '2 hours', c) AS over_christmas_eve,
       working_time_between('2027-12-24 00:00', '2027-12-25 00:00', c) AS christmas_eve,
       is_open('2027-12-24 12:30', c) AS open_at_1830_in_paris,
       add_working_time('2027-01-04 03:00+00', '1 hour', c) AS monday_in_paris
  FROM (VALUES ($$
name = "paris"
description = "an office in Paris"
extends = "none"
zone = "Europe/Paris"
[hours]
working = ["09:00-12:00", "14:00-19:00"]
[[holiday]]
name = "Christmas Eve, short"
month = 12
day = 24
hours = ["09:00-13:00"]
$$)) AS t(c);

-- The calendar defaults to us, and hours and zone to the calendar's own;
-- named arguments; NULL in, NULL out.
SELECT add_working_time('2027-01-08 16:00', '1 hour', hours => '09:00-17:00', zone => 'America/New_York') AS us_given_hours,
       add_working_time(t => '2027-01-08 16:00', duration => '1 hour', calendar => 'nyse') AS nyse_named,
       add_working_time(NULL, '1 hour', 'nyse') IS NULL AS null_t,
       working_time_between('2027-01-08 16:00', NULL, 'nyse') IS NULL AS null_t2,
       is_open('2027-01-08 16:00', 'nyse', NULL) IS NULL AS null_hours;

-- Instants count whole seconds: a finer time from the start of its second
-- (before 2000 too), a finer duration loses its fraction.
SELECT add_working_time('2027-01-08 16:00:00.999999', '1 hour', 'none', '09:00-17:00', 'America/New_York') AS from_its_second,
       add_working_time('2027-01-08 10:00', '00:59:59.999999', 'none', '09:00-17:00', 'America/New_York') AS fraction_dropped,
       add_working_time('2027-01-08 10:00', '-00:00:00.5', 'none', '09:00-17:00', 'America/New_York') AS nothing,
       working_time_between('2027-01-08 10:00:00.7', '2027-01-08 10:00:01.2', 'none', '09:00-17:00', 'America/New_York') AS one_second,
       is_open('1999-12-31 16:59:59.5+00', 'none', '09:00-17:00', 'UTC') AS open_before_2000,
       is_open('1999-12-31 08:59:59.5+00', 'none', '09:00-17:00', 'UTC') AS closed_before_2000;

-- Hours and zones from columns, calendars as text per row: each its own,
-- more of them than the backend keeps, beside a call of constant hours on
-- the same calendar whose hours the others push out of the cache.
SELECT h, z, add_working_time('2027-01-08 16:00', '1 hour', 'none', h, z) AS ends
  FROM (VALUES ('09:00-17:00', 'America/New_York'), ('09:00-17:30', 'America/New_York'),
               ('09:00-17:00', 'Europe/London'), ('09:00-17:00', 'America/New_York')) AS t(h, z);
SELECT count(*) AS rows,
       count(*) FILTER (WHERE working_time_between('2027-01-04 00:00+00', '2027-01-05 00:00+00', 'none',
                                                   format('00:00-%s:00', 1 + n % 20), 'UTC')
                              <> make_interval(hours => 1 + n % 20)) AS given_differ,
       count(*) FILTER (WHERE working_time_between('2027-01-04 00:00+00', '2027-01-05 00:00+00', 'none',
                                                   '00:00-05:00', 'UTC') <> '05:00') AS constant_differ,
       count(*) FILTER (WHERE working_time_between('2027-01-04 00:00+00', '2027-01-05 00:00+00',
                                                   format(E'name = "c%s"\ndescription = "d"\nextends = "none"\nzone = "UTC"\n'
                                                          '[hours]\nworking = ["00:00-%s:00"]\n', n % 20, 1 + n % 20))
                              <> make_interval(hours => 1 + n % 20)) AS text_differ
  FROM generate_series(1, 100) n;

-- The faults: 22023 for a calendar without hours or a zone for them,
-- hours or a zone that do not read, another zone than the calendar's own
-- and a duration of months or days; 22008 for an instant outside the
-- calendar's years, given or as the answer, infinity included.
CREATE FUNCTION hours_fault(query text) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
  state text;
  message text;
BEGIN
  EXECUTE query;
  RETURN 'no fault';
EXCEPTION WHEN OTHERS THEN
  GET STACKED DIAGNOSTICS state = RETURNED_SQLSTATE, message = MESSAGE_TEXT;
  -- where the zone names are read from is the machine's
  RETURN state || ' ' || regexp_replace(message, '\(read from [^)]*\)', '(read from ...)');
END
$$;
SELECT hours_fault(q) FROM (VALUES
  ($$SELECT add_working_time('2027-01-08 16:00', '1 hour')$$),
  ($$SELECT is_open('2027-01-08 16:00', 'nyse+uk')$$),
  ($$SELECT working_time_between('2027-01-08 16:00', '2027-01-09 16:00', 'none', '09:00-17:00')$$),
  ($$SELECT is_open('2027-01-08 16:00', 'usa')$$),
  ($$SELECT is_open('2027-01-08 16:00', 'none', '9-17', 'UTC')$$),
  ($$SELECT is_open('2027-01-08 16:00', 'none', '09:00-17:00', 'Mars/Olympus_Mons')$$),
  ($$SELECT is_open('2027-01-08 16:00', 'nyse', '', 'Europe/Paris')$$),
  ($$SELECT is_open('2027-01-08 16:00', E'name = "x"\ndescription = "y"\nextends = "none"\nzone = "Nowhere/City"\n[hours]\nworking = ["09:00-17:00"]\n')$$),
  ($$SELECT add_working_time('2027-01-08 16:00', '1 month', 'nyse')$$),
  ($$SELECT add_working_time('2027-01-08 16:00', '1 day 2 hours', 'nyse')$$),
  ($$SELECT add_working_time('2027-01-08 16:00', '-1 day', 'nyse')$$)) AS t(q);
SELECT hours_fault(q) FROM (VALUES
  ($$SELECT add_working_time('infinity', '1 hour', 'nyse')$$),
  ($$SELECT working_time_between('-infinity', '2027-01-08 16:00', 'nyse')$$),
  ($$SELECT working_time_between('2027-01-08 16:00', 'infinity', 'nyse')$$),
  ($$SELECT is_open('infinity', 'nyse')$$),
  ($$SELECT add_working_time('1989-12-29 12:00', '1 hour', 'nyse')$$),
  ($$SELECT add_working_time('9999-12-31 15:00', '2 hours', 'nyse')$$),
  ($$SELECT add_working_time('1990-01-02 10:00', '-2 hours', 'nyse')$$),
  ($$SELECT add_working_time('2027-01-08 16:00', '2562047788 hours', 'nyse')$$),
  ($$SELECT working_time_between('2027-01-08 16:00', '10000-01-01 00:00+00', 'fed', '09:00-17:00', 'UTC')$$),
  ($$SELECT is_open('1582-12-31 23:59:59+00', 'fed', '09:00-17:00', 'UTC')$$)) AS t(q);
\set VERBOSITY sqlstate
SELECT add_working_time('2027-01-08 16:00', '1 hour');
SELECT is_open('infinity', 'nyse');
\set VERBOSITY default

-- In an expression index, a stored generated column and a parallel plan,
-- as the day counts.
CREATE TABLE tickets (id integer PRIMARY KEY, opened timestamptz NOT NULL,
                      due timestamptz GENERATED ALWAYS AS (add_working_time(opened, '4 hours', 'nyse')) STORED);
INSERT INTO tickets (id, opened)
SELECT i, timestamptz '2027-01-01 00:00+00' + i * interval '7 minutes 13 seconds' FROM generate_series(1, 100000) i;
SELECT count(*) FILTER (WHERE due <> add_working_time(opened, '4 hours', 'nyse')) AS due_differs FROM tickets;
CREATE INDEX tickets_open ON tickets (is_open(opened, 'nyse'));
CREATE INDEX tickets_worked ON tickets (working_time_between(opened, due, 'target'));
ANALYZE tickets;
SET enable_seqscan = off;
EXPLAIN (COSTS OFF) SELECT count(*) FROM tickets WHERE working_time_between(opened, due, 'target') = '10:00:00';
SELECT count(*) AS by_index FROM tickets WHERE working_time_between(opened, due, 'target') = '10:00:00';
RESET enable_seqscan;
SET enable_indexscan = off;
SET enable_bitmapscan = off;
SELECT count(*) AS by_scan FROM tickets WHERE working_time_between(opened, due, 'target') = '10:00:00';
RESET enable_indexscan;
RESET enable_bitmapscan;

SET max_parallel_workers_per_gather = 2;
SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;
EXPLAIN (COSTS OFF)
SELECT count(*) FILTER (WHERE is_open(opened, 'nyse')), sum(extract(epoch FROM working_time_between(opened, due, 'target')))
  FROM tickets;
SELECT count(*) FILTER (WHERE is_open(opened, 'nyse')) AS open,
       sum(extract(epoch FROM add_working_time(opened, '90 minutes', 'none', '08:00-18:00', 'Asia/Tokyo'))) AS added,
       sum(extract(epoch FROM working_time_between(opened, due, 'target'))) AS worked
  FROM tickets \gset parallel_
SET max_parallel_workers_per_gather = 0;
SELECT count(*) FILTER (WHERE is_open(opened, 'nyse')) AS open,
       sum(extract(epoch FROM add_working_time(opened, '90 minutes', 'none', '08:00-18:00', 'Asia/Tokyo'))) AS added,
       sum(extract(epoch FROM working_time_between(opened, due, 'target'))) AS worked
  FROM tickets \gset serial_
RESET max_parallel_workers_per_gather;
SELECT :parallel_open AS open, :'parallel_open' = :'serial_open' AS same_open,
       :'parallel_added' = :'serial_added' AS same_added, :'parallel_worked' = :'serial_worked' AS same_worked;
DROP TABLE tickets;
