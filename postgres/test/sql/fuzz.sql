-- Calendar texts no one would write, through the SQL functions: mutations
-- of a good text and texts built to drive the reader deep.  Every one
-- loads or is refused with 22023 (or 22008, when the years it gives do not
-- hold the date asked about); the backend never ends.
SET DateStyle = ISO;

-- calendar_version() lists the holidays of every year of the calendar (some
-- 15 ms for 1583-9999): asked for of every tenth text only.
CREATE FUNCTION outcome(calendar text, with_version boolean DEFAULT true) RETURNS text LANGUAGE plpgsql AS $$
BEGIN
  PERFORM add_working_days('2050-06-01', 1, calendar), working_days_between('2050-01-01', '2050-12-31', calendar),
          (SELECT count(*) FROM holidays(2050, 2050, calendar));
  IF with_version THEN
    PERFORM calendar_version(calendar);
  END IF;
  RETURN 'loads';
EXCEPTION WHEN OTHERS THEN
  RETURN SQLSTATE;
END
$$;

CREATE TABLE seed (text text);
INSERT INTO seed VALUES ($$name = "seed"
description = "a calendar to mutate"
weekend = ["Saturday", "Sunday"]
first_year = 2000
last_year = 2099
extends = "us"
[[holiday]]
name = "Spring day"
month = 3
weekday = "Monday"
nth = -1
observe = { saturday = "previous", sunday = "next-free" }
[[holiday]]
name = "Shutdown"
month = 12
day = 24
days = 8
[[holiday]]
name = "Easter Monday"
easter = 1
from = 2010
to = 2090
[[remove]]
date = 2050-07-04
$$);

-- Mutations: a byte replaced, a cut, a slice doubled, a fragment of the
-- format put in, a few at a time.
CREATE FUNCTION mutated(t text) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
  fragments text[] := ARRAY['[[holiday]]', '[[remove]]', '=', '"', '[', ']', '{', '}', E'\n', ',', '.', '#',
                            'days = 366', 'offset = -180', 'nth = 5', 'easter = -999', 'date = 9999-12-31',
                            'extends = "us"', 'extends = "x"', 'weekend = []', 'first_year = 1583',
                            'last_year = 9999', 'from = 9999', 'to = 1583', '"""', E'\\u0000', 'inf', 'nan',
                            '1e999', '-0', '0x7fffffff', '[[', ']]', 'observe = "nearest"', E'\r\n', E'\t'];
  p int;
BEGIN
  FOR k IN 1 .. 1 + floor(random() * 4)::int LOOP
    p := 1 + floor(random() * (length(t) + 1))::int;
    CASE floor(random() * 5)::int
      WHEN 0 THEN t := overlay(t placing chr(1 + floor(random() * 126)::int) from p for 1);
      WHEN 1 THEN t := left(t, p);
      WHEN 2 THEN t := left(t, p) || substr(t, greatest(p - floor(random() * 80)::int, 1));
      WHEN 3 THEN t := left(t, p) || fragments[1 + floor(random() * array_length(fragments, 1))::int] || substr(t, p + 1);
      ELSE t := left(t, p) || substr(t, p + 1 + floor(random() * 20)::int);
    END CASE;
  END LOOP;
  RETURN t;
END
$$;

SELECT setseed(0.5);
CREATE TABLE outcomes AS
  SELECT i, outcome(mutated(text), i % 10 = 0) AS outcome FROM seed, generate_series(1, 3000) i;
SELECT outcome IN ('loads', '22023', '22008') AS expected, count(*) > 0 AS seen
  FROM outcomes GROUP BY 1 ORDER BY 1;
SELECT count(*) AS mutations, count(DISTINCT outcome) >= 2 AS both_loads_and_faults FROM outcomes;

-- Texts that drive the reader deep or wide.
SELECT what, outcome(calendar, what NOT LIKE '2,000%') FROM (VALUES
  ('arrays 100,000 deep', 'a = ' || repeat('[', 100000) || repeat(']', 100000)),
  ('inline tables 100,000 deep', 'a = ' || repeat('{b = ', 100000) || '1' || repeat('}', 100000)),
  ('a dotted key of 100,000 parts', repeat('a.', 100000) || 'b = 1'),
  ('a table header of 100,000 parts', '[' || repeat('a.', 100000) || 'b]'),
  ('a string of 900,000 bytes', E'name = "x"\ndescription = "' || repeat('y', 900000) || E'"\nweekend = []\n'),
  ('2,000 holidays', E'name = "x"\ndescription = "y"\nweekend = []\n'
                      || repeat(E'[[holiday]]\nname = "h"\nmonth = 1\nday = 1\n', 2000)),
  ('a run of 366 days a year', E'name = "x"\ndescription = "y"\nweekend = []\n[[holiday]]\nname = "h"\nmonth = 1\nday = 1\ndays = 366\n'),
  ('only days off', E'name = "x"\ndescription = "y"\nweekend = ["Mon","Tue","Wed","Thu","Fri","Sat"]\n[[holiday]]\nname = "h"\nmonth = 1\nweekday = "Sunday"\nnth = 1\noffset = 0\n'),
  ('every byte', (SELECT string_agg(chr(c), '') FROM generate_series(1, 255) c) || ' = 1')) AS t(what, calendar);

-- Rules that give more holidays a year than a calendar text may (2,000):
-- refused before any count, which would go through them year after year.
SELECT outcome(E'name = "x"\ndescription = "y"\nweekend = []\n'
               || repeat(E'[[holiday]]\nname = "h"\nmonth = 1\nday = 1\ndays = 366\n', 6)) AS six_runs_of_a_year;
SELECT add_working_days('2027-01-04', 1, E'name = "x"\ndescription = "y"\nweekend = []\n'
                        || repeat(E'[[holiday]]\nname = "h"\nmonth = 1\nday = 1\n', 2001));

-- A calendar_version() or a listing that goes through 2,000 holidays a
-- year on 336 days of each over 1583-9999 stops at the statement's
-- timeout, as the server stops any statement; the session counts on.
CREATE TABLE crowded (text text);
INSERT INTO crowded SELECT E'name = "x"\ndescription = "y"\nweekend = []\n'
                           || string_agg(format(E'[[holiday]]\nname = "h"\nmonth = %s\nday = %s\n',
                                                1 + i % 12, 1 + i / 12 % 28), '')
                    FROM generate_series(0, 1999) AS i;
SET statement_timeout = '300ms';
SELECT calendar_version(text) FROM crowded;
SELECT count(*) FROM crowded, holidays(1583, 9999, text);
SELECT count(*) FROM crowded, days_off('1583-01-01', '9999-12-31', text);
RESET statement_timeout;
DROP TABLE crowded;

SELECT 'the backend lives' AS after_the_texts;
