-- The counts of one date: add_working_days, add_calendar_days,
-- working_days_between and is_working_day, with daycalc's conventions.
SET DateStyle = ISO;

-- Every function is what the extension promises of it.
SELECT p.proname, pg_get_function_identity_arguments(p.oid) AS arguments,
       p.provolatile AS volatility, p.proisstrict AS strict, p.proparallel AS parallel
  FROM pg_proc p JOIN pg_depend d ON d.objid = p.oid AND d.classid = 'pg_proc'::regclass
  JOIN pg_extension e ON e.oid = d.refobjid AND e.extname = 'daycount'
 ORDER BY p.proname;

-- add_working_days: the start never counts; n = 0 gives it unchanged.
SELECT day, n, calendar, add_working_days(day, n, calendar) AS due
  FROM (VALUES ('2027-12-23'::date, 1, 'us'),  -- Christmas on a Saturday, observed Friday the 24th
               ('2027-12-27', -1, 'us'),
               ('2027-12-25', 0, 'us'),        -- a day off stays itself
               ('2026-01-03', 1, 'us'),        -- a Saturday: Monday
               ('2026-01-05', 10, 'us'),
               ('2027-12-23', 1, 'fed'),       -- fed keeps Christmas on the Saturday
               ('2027-12-24', 1, 'uk'),        -- Christmas and Boxing Day moved to the 27th and 28th
               ('2025-04-17', 1, 'nyse'),      -- Good Friday
               ('2025-04-17', 1, 'target'),    -- Good Friday and Easter Monday
               ('2025-04-17', 1, 'none'),
               ('2026-02-11', 1, 'ca'),        -- Lincoln Day, California's alone
               ('2000-01-01', 1000000, 'fed'),
               ('9999-12-30', -2000000, 'fed')) AS t(day, n, calendar);

-- Calendar names in any letter case; the calendar defaults to us, and
-- named arguments work.
SELECT add_working_days('2027-12-23', 1) AS by_default,
       add_working_days('2027-12-23', 1, 'US') AS upper,
       add_working_days('2027-12-23', 1, 'Fed') AS mixed,
       add_working_days(n => 1, day => '2027-12-23', calendar => 'uK') AS named;

-- add_calendar_days: the day counted to, then the landing rule: the day
-- itself first, whatever the sign of n.
SELECT day, n, land, add_calendar_days(day, n, land) AS lands
  FROM (VALUES ('2027-12-23'::date, 1, 'any'),
               ('2027-12-23', 1, 'after'),      -- the 24th is Christmas observed: Monday the 27th
               ('2027-12-23', 1, 'before'),     -- back to the 23rd
               ('2027-12-28', -3, 'after'),     -- Saturday the 25th: Monday
               ('2027-12-28', -3, 'before'),    -- Saturday the 25th: Thursday the 23rd
               ('2027-12-28', -3, 'AFTER'),
               ('2026-01-05', 0, 'before')) AS t(day, n, land);
SELECT add_calendar_days('2027-12-23', 2) AS any_by_default, add_calendar_days('2027-12-23', 2, 'after', 'fed') AS fed;

-- working_days_between: the days after date1 up to date2; inclusive counts
-- date1 too; reversed dates give minus the count.
SELECT date1, date2, working_days_between(date1, date2) AS after_date1,
       working_days_between(date1, date2, inclusive => true) AS inclusive
  FROM (VALUES ('2027-02-01'::date, '2027-02-28'::date),
               ('2027-02-28', '2027-02-01'),
               ('2026-01-09', '2026-01-16'),    -- a Friday to a Friday: 5 and 6
               ('2026-01-10', '2026-01-16'),    -- from a Saturday: 5 and 5
               ('2026-01-16', '2026-01-09'),
               ('2027-07-05', '2027-07-05'),    -- one day off
               ('2027-07-06', '2027-07-06'),    -- one working day
               ('2027-01-01', '2027-12-31'),
               ('1971-01-01', '9999-12-31')) AS t(date1, date2);
SELECT working_days_between('2027-02-01', '2027-02-28', 'none', true) AS positional,
       working_days_between('2026-12-24', '2027-01-04', 'uk') AS uk;
-- add undoes between whenever date2 is a working day.
SELECT count(*) AS pairs,
       count(*) FILTER (WHERE add_working_days(a, working_days_between(a, b)) <> b) AS differ
  FROM (SELECT date '2026-01-01' + i AS a, date '2026-01-01' + i * 7 % 400 AS b
          FROM generate_series(0, 2000) i) t
 WHERE is_working_day(b);

-- is_working_day
SELECT day, is_working_day(day) AS us, is_working_day(day, 'fed') AS fed, is_working_day(day, 'none') AS none
  FROM (VALUES ('2027-07-05'::date), ('2027-07-04'), ('2027-07-06'), ('2027-12-24'), ('2027-12-25')) AS t(day);

-- NULL in, NULL out.
SELECT add_working_days(NULL, 1) IS NULL AS a, add_working_days('2027-01-04', NULL) IS NULL AS b,
       add_working_days('2027-01-04', 1, NULL) IS NULL AS c, add_calendar_days('2027-01-04', 1, NULL) IS NULL AS d,
       working_days_between('2027-01-04', NULL) IS NULL AS e,
       working_days_between('2027-01-04', '2027-01-05', inclusive => NULL) IS NULL AS f,
       is_working_day(NULL) IS NULL AS g;

-- A column of calendars: each row counts with its own.
SELECT calendar, add_working_days('2025-12-24', 1, calendar) AS due
  FROM (VALUES ('us'), ('uk'), ('US'), ('target'), ('us'), ('none'), ('nyse')) AS t(calendar);
