-- ALTER EXTENSION daycount UPDATE from the oldest version shipped
-- (0.9.0): the update keeps what stands on the functions (a generated
-- column, an index) and ends with the objects a fresh install of the
-- current version makes.
SET DateStyle = ISO;
\set main_db :DBNAME

SELECT source, target, path FROM pg_extension_update_paths('daycount') ORDER BY source, target;

CREATE DATABASE daycount_update;
\c daycount_update
SET DateStyle = ISO;
CREATE EXTENSION daycount VERSION '0.9.0';
SELECT extversion FROM pg_extension WHERE extname = 'daycount';
CREATE TABLE invoices (issued date, terms integer, due date GENERATED ALWAYS AS (add_working_days(issued, terms)) STORED);
INSERT INTO invoices (issued, terms) SELECT date '2027-01-01' + i, 30 FROM generate_series(0, 999) i;
CREATE INDEX invoices_open_days ON invoices (working_days_between(issued, due));
SELECT count(*) = 0 AS no_holidays_yet FROM pg_proc WHERE proname = 'holidays';

ALTER EXTENSION daycount UPDATE;
SELECT extversion FROM pg_extension WHERE extname = 'daycount';
SELECT count(*) FILTER (WHERE due <> add_working_days(issued, terms)) AS due_differs FROM invoices;
SET enable_seqscan = off;
SELECT count(*) AS by_index FROM invoices WHERE working_days_between(issued, due) = 30;
RESET enable_seqscan;
SELECT * FROM holidays(2027, 2027) LIMIT 2;
SELECT add_working_time('2027-11-24 15:00-05', '2 hours', 'nyse') AT TIME ZONE 'America/New_York' AS working_hours_too;

-- Every object of the extension, with its definition and its comment.
CREATE VIEW daycount_objects AS
SELECT string_agg(pg_describe_object(d.classid, d.objid, 0) || E'\n' ||
                  coalesce(pg_get_functiondef(p.oid), '') || coalesce(obj_description(d.objid), ''),
                  E'\n' ORDER BY pg_describe_object(d.classid, d.objid, 0)) AS objects
  FROM pg_depend d JOIN pg_extension e ON e.oid = d.refobjid AND e.extname = 'daycount'
  LEFT JOIN pg_proc p ON d.classid = 'pg_proc'::regclass AND p.oid = d.objid
 WHERE d.deptype = 'e';
SELECT md5(objects) AS updated, length(objects) > 0 AS some FROM daycount_objects \gset

\c :main_db
SELECT md5(string_agg(pg_describe_object(d.classid, d.objid, 0) || E'\n' ||
                      coalesce(pg_get_functiondef(p.oid), '') || coalesce(obj_description(d.objid), ''),
                      E'\n' ORDER BY pg_describe_object(d.classid, d.objid, 0))) = :'updated'
         AS the_update_gives_a_fresh_install
  FROM pg_depend d JOIN pg_extension e ON e.oid = d.refobjid AND e.extname = 'daycount'
  LEFT JOIN pg_proc p ON d.classid = 'pg_proc'::regclass AND p.oid = d.objid
 WHERE d.deptype = 'e';
DROP DATABASE daycount_update;
