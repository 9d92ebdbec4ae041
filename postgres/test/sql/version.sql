-- calendar_version(): the extension's version and a digest of the data a
-- calendar's answers depend on.
SET DateStyle = ISO;

-- The version of the extension, then 16 hex digits.
SELECT name, calendar_version(name) ~ '^[0-9]+\.[0-9]+\.[0-9]+:[0-9a-f]{16}$' AS well_formed,
       split_part(calendar_version(name), ':', 1) = (SELECT extversion FROM pg_extension WHERE extname = 'daycount')
         AS of_this_version
  FROM calendars();
-- Each shipped calendar's own, the same in any letter case and on every call.
SELECT count(DISTINCT calendar_version(name)) AS distinct_versions FROM calendars();
SELECT calendar_version('us') = calendar_version('US') AS any_case, calendar_version() = calendar_version('us') AS us_by_default;

-- The digest is of the data, not of the text or the name: a text that
-- extends us with nothing added has us's digest; one more holiday changes it.
SELECT calendar_version(E'name = "copy"\ndescription = "us again"\nextends = "us"\n') = calendar_version('us')
         AS same_data_same_version,
       calendar_version(E'name = "more"\ndescription = "us and one day"\nextends = "us"\n'
                        '[[holiday]]\nname = "Extra"\nmonth = 3\nday = 3\n') <> calendar_version('us')
         AS more_data_other_version,
       calendar_version(E'name = "weekend"\ndescription = "us on Friday and Saturday"\nextends = "us"\n'
                        'weekend = ["Friday", "Saturday"]\n') <> calendar_version('us') AS other_weekend,
       calendar_version(E'name = "years"\ndescription = "us from 1972"\nextends = "us"\nfirst_year = 1972\n')
         <> calendar_version('us') AS other_years;

-- Kept beside a stored value, it tells which data the value came from.
CREATE TABLE invoices (issued date, due date, due_computed_with text);
INSERT INTO invoices SELECT d, add_working_days(d, 30), calendar_version()
  FROM generate_series(date '2027-01-01', '2027-01-10', '1 day') g, LATERAL (SELECT g::date AS d) t;
SELECT count(*) FILTER (WHERE due_computed_with <> calendar_version()) AS to_recompute FROM invoices;
DROP TABLE invoices;
