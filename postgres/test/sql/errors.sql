-- Every fault is an SQL error with the library's message and its SQLSTATE:
-- 22023 for an unknown calendar, a calendar text that does not load (its
-- line named), a bad land, a span or years in reverse; 22008 for a date,
-- a year or a result outside the calendar's years, infinity included.  No
-- fault ends the backend.
SET DateStyle = ISO;

CREATE FUNCTION fault(query text) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
  state text;
  message text;
BEGIN
  EXECUTE query;
  RETURN 'no fault';
EXCEPTION WHEN OTHERS THEN
  GET STACKED DIAGNOSTICS state = RETURNED_SQLSTATE, message = MESSAGE_TEXT;
  RETURN state || ' ' || message;
END
$$;

-- Calendars by name.
SELECT fault(q) FROM (VALUES
  ($$SELECT add_working_days('2027-01-04', 1, 'usa')$$),
  ($$SELECT add_working_days('2027-01-04', 1, '')$$),
  ($$SELECT add_working_days('2027-01-04', 1, E'us\n')$$),
  ($$SELECT add_working_days('2027-01-04', 1, 'us.toml')$$),
  ($$SELECT add_working_days('2027-01-04', 1, '/usr/share/daycount/calendars/us')$$),
  ($$SELECT add_calendar_days('2027-01-04', 1, 'any', 'ukk')$$),
  ($$SELECT working_days_between('2027-01-04', '2027-01-05', 'Nyse ')$$),
  ($$SELECT is_working_day('2027-01-04', 'target2')$$),
  ($$SELECT * FROM working_days('2027-01-04', '2027-01-05', 'x')$$),
  ($$SELECT * FROM days_off('2027-01-04', '2027-01-05', 'x')$$),
  ($$SELECT * FROM holidays(2027, 2027, 'x')$$),
  ($$SELECT calendar_version('x')$$),
  ($$SELECT add_working_days('2027-01-04', 1, repeat('x', 100))$$)) AS t(q);

-- Calendars as text: the line of the fault.
SELECT fault(q) FROM (VALUES
  ($$SELECT add_working_days('2027-01-04', 1, 'name = "x"')$$),
  ($$SELECT add_working_days('2027-01-04', 1, E'name = "x"\ndescription = "y"\nweekend = ["Sunday"]\n[[holiday]]\nname = "z"\nmonth = 13\nday = 1\n')$$),
  ($$SELECT add_working_days('2027-01-04', 1, E'name = "x"\ndescription = "y"\nweekend = ["Sunday"]\ncolour = "red"\n')$$),
  ($$SELECT add_working_days('2027-01-04', 1, E'name = "x"\ndescription = "y"\nweekend = ["Sunday"\n')$$),
  ($$SELECT add_working_days('2027-01-04', 1, E'name = "x"\ndescription = "y"\nextends = "office"\n')$$),
  ($$SELECT add_working_days('2027-01-04', 1, E'name = "x"\ndescription = "y"\nextends = "/usr/share/daycount/calendars/us.toml"\n')$$),
  ($$SELECT add_working_days('2027-01-04', 1, E'name = "x"\ndescription = "y"\nweekend = ["Mon","Tue","Wed","Thu","Fri","Sat","Sun"]\n')$$),
  ($$SELECT add_working_days('2027-01-04', 1, 'a = 1' || repeat(' ', 1048576))$$),
  ($$SELECT add_working_days('2027-01-04', 1, E'\x01\x02 = \x03')$$)) AS t(q);

-- The landing rule.
SELECT fault(q) FROM (VALUES
  ($$SELECT add_calendar_days('2027-01-04', 1, 'sideways')$$),
  ($$SELECT add_calendar_days('2027-01-04', 1, '')$$),
  ($$SELECT add_calendar_days('2027-01-04', 1, 'after ')$$),
  ($$SELECT add_calendar_days('2027-01-04', 1, E'after\n')$$)) AS t(q);

-- Dates and results outside the calendar's years.
SELECT fault(q) FROM (VALUES
  ($$SELECT add_working_days('1960-01-04', 1)$$),
  ($$SELECT add_working_days('1582-12-31', 1, 'fed')$$),
  ($$SELECT add_working_days('10000-01-03', -1, 'fed')$$),
  ($$SELECT add_working_days('9999-12-30', 5)$$),
  ($$SELECT add_working_days('1971-01-05', -5)$$),
  ($$SELECT add_working_days('2027-01-04', 2147483647)$$),
  ($$SELECT add_working_days('2027-01-04', -2147483648)$$),
  ($$SELECT add_calendar_days('9999-12-31', 1)$$),
  ($$SELECT add_calendar_days('9999-12-31', 0, 'after')$$),
  ($$SELECT add_calendar_days('1999-01-01', 1, 'any', 'target')$$),
  ($$SELECT working_days_between('1970-12-31', '2027-01-04')$$),
  ($$SELECT working_days_between('2027-01-04', '1970-12-31')$$),
  ($$SELECT working_days_between('2027-01-04', '1970-12-31', inclusive => true)$$),
  ($$SELECT is_working_day('1989-12-29', 'nyse')$$),
  ($$SELECT * FROM working_days('1977-12-30', '1978-01-03', 'uk')$$),
  ($$SELECT * FROM days_off('2027-01-04', '10000-01-01')$$),
  ($$SELECT * FROM holidays(1970, 1971)$$),
  ($$SELECT * FROM holidays(9999, 10000)$$)) AS t(q);

-- infinity and -infinity, named by the argument as the library names a date.
SELECT fault(q) FROM (VALUES
  ($$SELECT add_working_days('infinity', 1)$$),
  ($$SELECT add_working_days('-infinity', 1, 'fed')$$),
  ($$SELECT add_calendar_days('infinity', 1, 'after')$$),
  ($$SELECT working_days_between('-infinity', '2027-01-04')$$),
  ($$SELECT working_days_between('2027-01-04', 'infinity', inclusive => true)$$),
  ($$SELECT is_working_day('infinity', 'uk')$$),
  ($$SELECT * FROM working_days('-infinity', '2027-01-04')$$),
  ($$SELECT * FROM days_off('2027-01-04', 'infinity')$$)) AS t(q);

-- Spans and years in reverse.
SELECT fault(q) FROM (VALUES
  ($$SELECT * FROM working_days('2027-02-01', '2027-01-31')$$),
  ($$SELECT * FROM days_off('2027-02-01', '2027-01-31', 'uk')$$),
  ($$SELECT * FROM holidays(2028, 2027)$$),
  ($$SELECT * FROM working_days('2027-02-01', '1960-01-01')$$)) AS t(q);

-- As a client sees them.
\set VERBOSITY sqlstate
SELECT add_working_days('infinity', 1);
SELECT add_working_days('2027-01-04', 1, 'usa');
SELECT add_working_days('9999-12-30', 5);
\set VERBOSITY default
SELECT add_working_days(d, 1) FROM (VALUES ('2027-01-04'::date), ('1960-01-04'), ('2027-01-05')) AS t(d);

-- A fault inside a transaction leaves it to be rolled back, and the
-- session counts on.
BEGIN;
SELECT add_working_days('2027-01-04', 1, 'usa');
ROLLBACK;
SELECT add_working_days('2027-01-04', 1, 'us') AS after_the_faults;
