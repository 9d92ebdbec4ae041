-- Calendars given as the text of a calendar file: their counts, their
-- `extends` of a shipped calendar, and the backend's cache of them.
SET DateStyle = ISO;

CREATE TABLE office (text text);
INSERT INTO office VALUES ($$
# An office with Friday and Saturday off, closed between Christmas and New Year.
name = "office"
description = "Friday and Saturday off; closed December 24-31"
weekend = ["Friday", "Saturday"]
first_year = 2000
last_year = 2099

[[holiday]]
name = "Year-end closing"
month = 12
day = 24
days = 8
$$);

SELECT add_working_days('2027-12-22', 1, text) AS wednesday_to_thursday,
       add_working_days('2027-12-23', 1, text) AS over_the_closing,
       working_days_between('2027-12-01', '2027-12-31', text) AS december,
       is_working_day('2027-12-19', text) AS a_sunday_works
  FROM office;
SELECT * FROM days_off('2027-12-20', '2028-01-03', (SELECT text FROM office));
SELECT * FROM holidays(2027, 2027, (SELECT text FROM office));
SELECT add_working_days('2100-01-03', 1, text) FROM office;

-- extends: a shipped calendar, in any letter case, and a day of one's own.
CREATE TABLE derived (text text);
INSERT INTO derived VALUES ($$
name = "us-plus"
description = "us, and the day after Thanksgiving"
extends = "US"

[[holiday]]
name = "Day after Thanksgiving"
month = 11
weekday = "Thursday"
nth = 4
offset = 1
$$);
SELECT add_working_days('2027-11-24', 1, 'us') AS us, add_working_days('2027-11-24', 1, text) AS derived,
       working_days_between('2027-01-01', '2027-12-31', 'us') - working_days_between('2027-01-01', '2027-12-31', text)
         AS one_day_fewer
  FROM derived;
SELECT * FROM holidays(2027, 2027, (SELECT text FROM derived)) WHERE day > '2027-11-01';

-- A calendar that extends another and removes a day of it.
SELECT * FROM holidays(2025, 2025, $$
name = "nyse-open"
description = "nyse without the day of mourning"
extends = "nyse"
[[remove]]
date = 2025-01-09
$$) LIMIT 3;

-- The cache keeps 16 texts: 40 texts, each row another, still count
-- right (they are us with another name); and a text repeated is parsed once.
SELECT count(*) AS rows,
       count(*) FILTER (WHERE add_working_days(d, 7, text) <> add_working_days(d, 7, 'us')) AS differ,
       count(DISTINCT text) AS texts
  FROM (SELECT date '2020-01-01' + i AS d,
               format(E'name = "us%s"\ndescription = "us again"\nextends = "us"\n', i % 40) AS text
          FROM generate_series(1, 4000) i) t;
SELECT count(*) FILTER (WHERE add_working_days(date '2020-01-01' + i, 7, (SELECT text FROM derived))
                              <> add_working_days(date '2020-01-01' + i, 7, 'us')) AS differ_around_thanksgiving
  FROM generate_series(1, 4000) i;
DROP TABLE office, derived;
