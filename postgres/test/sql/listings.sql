-- The sets of days: working_days, days_off, holidays; and calendars().
SET DateStyle = ISO;

SELECT * FROM working_days('2027-12-20', '2028-01-07');
SELECT count(*), min(d), max(d) FROM working_days('1583-01-01', '9999-12-31', 'fed') AS d;
SELECT working_days('2027-12-30', '2028-01-04', 'uk') AS in_the_select_list;
-- One day, working or not.
SELECT count(*) FROM working_days('2027-12-24', '2027-12-24');

-- days_off: the holidays' names, or weekend; a holiday observed on a
-- weekend day is named.
SELECT * FROM days_off('2027-12-20', '2028-01-07');
SELECT * FROM days_off('2027-12-20', '2028-01-07', 'fed');
SELECT * FROM days_off('2027-12-24', '2027-12-28', 'uk');
SELECT name, count(*) FROM days_off('2027-01-01', '2027-12-31') GROUP BY name ORDER BY count(*) DESC, name LIMIT 3;

-- holidays: by observed day; actual is the day of the rule when it is
-- observed on another.  2028's New Year's Day belongs to 2027.
SELECT * FROM holidays(2027, 2027);
SELECT * FROM holidays(2028, 2028) LIMIT 2;
SELECT * FROM holidays(2025, 2025, 'nyse');
SELECT * FROM holidays(2026, 2026, 'uk');
SELECT count(*), min(day), max(day) FROM holidays(1583, 9999, 'ca');

-- Two holidays on one day: days_off joins their names, holidays lists both.
SELECT * FROM days_off('2027-03-01', '2027-03-02', $$
name = "twice"
description = "two holidays on one day"
weekend = ["Saturday", "Sunday"]
[[holiday]]
name = "Founders' Day"
month = 3
day = 1
[[holiday]]
name = "Harvest, early"
month = 3
day = 1
$$);
SELECT * FROM holidays(2027, 2027, $$
name = "twice"
description = "two holidays on one day"
weekend = ["Saturday", "Sunday"]
[[holiday]]
name = "Founders' Day"
month = 3
day = 1
[[holiday]]
name = "Harvest, early"
month = 3
day = 1
$$);

-- calendars(): the shipped calendars, as daycalc calendars lists them.
SELECT * FROM calendars();
SELECT c.name, (SELECT count(*) FROM holidays(2026, 2026, c.name)) AS holidays_2026 FROM calendars() c;
