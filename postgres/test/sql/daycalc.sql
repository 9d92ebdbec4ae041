-- 100,000 random rows a command through SQL and through daycalc's
-- batches (its lines from standard input): the same answers, byte for byte
-- once formatted, and the same message for every row that cannot be
-- answered.  Then every holiday of every shipped calendar as daycalc
-- holidays lists them, and spans of days as daycalc days lists them.
SET DateStyle = ISO;
\getenv daycalc DAYCOUNT_DAYCALC
\getenv work DAYCOUNT_WORK
SELECT set_config('daycount_test.daycalc', :'daycalc', false) AS daycalc,
       set_config('daycount_test.work', :'work', false) AS work \gset

-- The rows: half near our time with small counts, half anywhere in
-- 1583-9999 with counts up to 100,000 either way (some outside a
-- calendar's years, or leading out of them); every shipped calendar.
SELECT setseed(0.25);
CREATE TABLE draws AS
SELECT i,
       (ARRAY['us', 'fed', 'ca', 'none', 'nyse', 'uk', 'target'])[1 + floor(random() * 7)::int] AS calendar,
       near, d,
       CASE WHEN near THEN floor(random() * 121)::int - 60 ELSE floor(random() * 200001)::int - 100000 END AS n,
       CASE WHEN near THEN d + (floor(random() * 801)::int - 400)
            ELSE date '1583-01-01' + floor(random() * 3058400)::int END AS d2,
       (ARRAY['any', 'after', 'before'])[1 + floor(random() * 3)::int] AS land,
       random() < 0.5 AS inclusive
  FROM (SELECT i, near,
               CASE WHEN near THEN date '1990-01-01' + floor(random() * 18263)::int
                    ELSE date '1583-01-01' + floor(random() * 3058400)::int END AS d
          FROM (SELECT i, random() < 0.5 AS near FROM generate_series(1, 100000) i) s) t;

-- SQL's answer to one row, or its message.
CREATE FUNCTION answer_of(command text, r draws, OUT answer text, OUT fault text) LANGUAGE plpgsql AS $$
BEGIN
  CASE command
    WHEN 'add' THEN answer := add_working_days(r.d, r.n, r.calendar);
    WHEN 'calendar-days' THEN answer := add_calendar_days(r.d, r.n, r.land, r.calendar);
    WHEN 'between' THEN answer := working_days_between(r.d, r.d2, r.calendar, r.inclusive);
    WHEN 'check' THEN
      -- daycalc check prints what days_off names a day off.
      answer := CASE WHEN is_working_day(r.d, r.calendar) THEN 'working day'
                     ELSE (SELECT name FROM days_off(r.d, r.d, r.calendar)) END;
  END CASE;
EXCEPTION WHEN OTHERS THEN
  fault := SQLERRM;
END
$$;

-- Each case in its group (a run of daycalc: a command, a calendar, its
-- options) at its place k, the line it is in daycalc's input.
CREATE TABLE cases AS
SELECT dense_rank() OVER (ORDER BY command, calendar, options) AS grp,
       row_number() OVER (PARTITION BY command, calendar, options ORDER BY i) AS k, *
  FROM (SELECT command, calendar,
               CASE command WHEN 'calendar-days' THEN '--calendar-days --land ' || land
                            WHEN 'between' THEN CASE WHEN inclusive THEN '--inclusive' ELSE '' END
                            ELSE '' END AS options,
               i,
               CASE command WHEN 'between' THEN d || ' ' || d2 WHEN 'check' THEN d::text ELSE d || ' ' || n END
                 AS input,
               (answer_of(command, r)).*
          FROM draws r, unnest(ARRAY['add', 'calendar-days', 'between', 'check']) AS command) t;

-- daycalc over each group, its lines in order: its answers, a line each,
-- and its messages ("daycalc: line K: ...").
CREATE TABLE daycalc_lines (n serial, line text);
CREATE TABLE daycalc_answers (grp bigint, k bigint, answer text);
CREATE TABLE daycalc_faults (grp bigint, k bigint, fault text);
CREATE PROCEDURE run_daycalc() LANGUAGE plpgsql AS $$
DECLARE
  g record;
  work text := current_setting('daycount_test.work');
  program text := current_setting('daycount_test.daycalc');
BEGIN
  FOR g IN SELECT DISTINCT grp, command, calendar, options FROM cases ORDER BY grp LOOP
    EXECUTE format('COPY (SELECT input FROM cases WHERE grp = %s ORDER BY k) TO %L', g.grp, work || '/lines.txt');
    TRUNCATE daycalc_lines RESTART IDENTITY;
    EXECUTE format('COPY daycalc_lines(line) FROM PROGRAM %L WITH (DELIMITER %L)',
                   format('%s %s --cal %s %s - < %s/lines.txt 2> %s/messages.txt; exit 0',
                          program, CASE g.command WHEN 'calendar-days' THEN 'add' ELSE g.command END,
                          g.calendar, g.options, work, work), E'\x01');
    INSERT INTO daycalc_answers SELECT g.grp, n, line FROM daycalc_lines;
    TRUNCATE daycalc_lines RESTART IDENTITY;
    EXECUTE format('COPY daycalc_lines(line) FROM %L WITH (DELIMITER %L)', work || '/messages.txt', E'\x01');
    INSERT INTO daycalc_faults
      SELECT g.grp, m[1]::bigint, m[2] FROM daycalc_lines, regexp_match(line, '^daycalc: line ([0-9]+): (.*)$') m;
  END LOOP;
END
$$;
CALL run_daycalc();

CREATE TABLE compared AS
SELECT c.*, a.answer AS daycalc_answer, f.fault AS daycalc_fault
  FROM cases c LEFT JOIN daycalc_answers a USING (grp, k) LEFT JOIN daycalc_faults f USING (grp, k);
SELECT command, count(*) AS rows,
       count(*) FILTER (WHERE fault IS NOT NULL) > 0 AS some_faults,
       count(*) FILTER (WHERE daycalc_answer IS NULL) AS not_answered_by_daycalc,
       count(*) FILTER (WHERE coalesce(answer, '') <> daycalc_answer) AS answers_differ,
       count(*) FILTER (WHERE fault IS DISTINCT FROM daycalc_fault) AS messages_differ
  FROM compared GROUP BY command ORDER BY command;
SELECT (SELECT count(*) FROM daycalc_answers) = (SELECT count(*) FROM cases) AS a_line_for_every_case;
-- The first rows that differ, if any.
SELECT command, calendar, options, input, answer, fault, daycalc_answer, daycalc_fault
  FROM compared
 WHERE coalesce(answer, '') <> coalesce(daycalc_answer, '-') OR fault IS DISTINCT FROM daycalc_fault
 ORDER BY command, i LIMIT 5;

-- Every holiday of every shipped calendar over its years, as daycalc
-- holidays writes them: date, weekday, name, and the note of a holiday
-- observed on another day than its own.
CREATE TABLE listings (calendar text, k serial, line text);
CREATE PROCEDURE run_listing(what text, calendar text, arguments text) LANGUAGE plpgsql AS $$
BEGIN
  TRUNCATE daycalc_lines RESTART IDENTITY;
  EXECUTE format('COPY daycalc_lines(line) FROM PROGRAM %L WITH (DELIMITER %L)',
                 format('%s %s --cal %s %s', current_setting('daycount_test.daycalc'), what, calendar, arguments),
                 E'\x01');
  INSERT INTO listings(calendar, line) SELECT calendar, line FROM daycalc_lines ORDER BY n;
END
$$;
DO $$
DECLARE c record;
BEGIN
  FOR c IN SELECT * FROM calendars() ORDER BY name LOOP
    CALL run_listing('holidays', c.name, c.first_year || ' ' || c.last_year);
  END LOOP;
END
$$;
WITH ours AS (
  SELECT c.name AS calendar, h.ord,
         h.day || '  ' || to_char(h.day, 'Dy') || '  ' || h.name ||
         coalesce('  (observed; falls on ' || trim(to_char(h.actual, 'Day')) || ', ' || h.actual || ')', '') AS line
    FROM calendars() c, holidays(c.first_year, c.last_year, c.name) WITH ORDINALITY AS h(day, name, actual, ord)),
theirs AS (
  SELECT calendar, row_number() OVER (PARTITION BY calendar ORDER BY k) AS ord, line FROM listings)
SELECT calendar, count(o.line) AS holidays, count(t.line) = count(o.line) AS as_many_lines,
       count(*) FILTER (WHERE o.line IS DISTINCT FROM t.line) AS lines_differ
  FROM ours o FULL JOIN theirs t USING (calendar, ord)
 GROUP BY calendar ORDER BY calendar;

-- Spans of days, working and off, as daycalc days and days --off list them.
TRUNCATE listings;
CREATE TABLE spans AS
SELECT s, calendar, d AS first_day, d + floor(random() * 3000)::int AS last_day
  FROM (SELECT s, (ARRAY['us', 'fed', 'ca', 'none', 'nyse', 'uk', 'target'])[1 + s % 7] AS calendar,
               date '2000-01-01' + floor(random() * 14000)::int AS d
          FROM generate_series(0, 27) s) t;
DO $$
DECLARE r record;
BEGIN
  FOR r IN SELECT * FROM spans ORDER BY s LOOP
    CALL run_listing('days', r.calendar, r.first_day || ' ' || r.last_day);
    CALL run_listing('days --off', r.calendar, r.first_day || ' ' || r.last_day);
  END LOOP;
END
$$;
WITH ours AS (
  SELECT s, 1 AS part, day::text AS line, ord
    FROM spans, working_days(first_day, last_day, calendar) WITH ORDINALITY AS w(day, ord)
  UNION ALL
  SELECT s, 2, day || ' ' || name, ord
    FROM spans, days_off(first_day, last_day, calendar) WITH ORDINALITY AS o(day, name, ord)),
ours_in_order AS (SELECT row_number() OVER (ORDER BY s, part, ord) AS k, line FROM ours)
SELECT count(*) AS lines, count(*) FILTER (WHERE o.line IS DISTINCT FROM l.line) AS lines_differ
  FROM ours_in_order o FULL JOIN (SELECT row_number() OVER (ORDER BY k) AS k, line FROM listings) l USING (k);
