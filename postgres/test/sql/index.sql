-- The functions in an expression index and in stored generated columns,
-- which take IMMUTABLE functions only.
SET DateStyle = ISO;

CREATE TABLE invoices (
  id integer PRIMARY KEY,
  issued date NOT NULL,
  terms integer NOT NULL,
  due date GENERATED ALWAYS AS (add_working_days(issued, terms)) STORED,
  due_uk date GENERATED ALWAYS AS (add_working_days(issued, terms, 'uk')) STORED
);
INSERT INTO invoices (id, issued, terms)
SELECT i, date '2020-01-01' + i % 3000, 10 + i % 50 FROM generate_series(1, 100000) i;

-- The generated columns hold the counts, and follow an update.
SELECT count(*) AS rows, count(*) FILTER (WHERE due <> add_working_days(issued, terms)) AS due_differs,
       count(*) FILTER (WHERE due_uk <> add_working_days(issued, terms, 'uk')) AS due_uk_differs
  FROM invoices;
UPDATE invoices SET terms = 1 WHERE id = 7;
SELECT issued, terms, due, due_uk FROM invoices WHERE id = 7;
-- A column added to a table with rows is computed for each of them.
ALTER TABLE invoices ADD COLUMN open_days integer
  GENERATED ALWAYS AS (working_days_between(issued, add_working_days(issued, terms), 'us', true)) STORED;
SELECT count(*) FILTER (WHERE open_days <> terms + CASE WHEN is_working_day(issued) THEN 1 ELSE 0 END) AS open_days_differ
  FROM invoices;

-- An index on add_working_days(issued, 30) serves a query that filters on it.
CREATE INDEX invoices_due_in_30 ON invoices (add_working_days(issued, 30));
ANALYZE invoices;
CREATE FUNCTION plan_of(query text) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
  line text;
  plan text := '';
BEGIN
  FOR line IN EXECUTE 'EXPLAIN (COSTS OFF) ' || query LOOP
    plan := plan || line || E'\n';
  END LOOP;
  RETURN plan;
END
$$;
SELECT plan_of($$SELECT id FROM invoices WHERE add_working_days(issued, 30) = '2024-03-01'$$)
         LIKE '%invoices_due_in_30%' AS uses_the_index;
SELECT count(*) AS by_index FROM invoices WHERE add_working_days(issued, 30) = '2024-03-01';
SET enable_indexscan = off;
SET enable_bitmapscan = off;
SELECT plan_of($$SELECT id FROM invoices WHERE add_working_days(issued, 30) = '2024-03-01'$$)
         LIKE '%invoices_due_in_30%' AS uses_the_index;
SELECT count(*) AS by_scan FROM invoices WHERE add_working_days(issued, 30) = '2024-03-01';
RESET enable_indexscan;
RESET enable_bitmapscan;
-- The index follows inserts and updates, and a range on it works.
INSERT INTO invoices (id, issued, terms) VALUES (100001, '2024-01-19', 30);
UPDATE invoices SET issued = '2024-01-18' WHERE id = 100001;
SELECT id, issued FROM invoices WHERE add_working_days(issued, 30) = '2024-03-01' AND id > 99990 ORDER BY id;
SELECT count(*) FROM invoices WHERE add_working_days(issued, 30) BETWEEN '2024-03-01' AND '2024-03-31';

-- A calendar given as text stands in an index too.
CREATE INDEX invoices_due_office ON invoices (add_working_days(issued, 5, $$
name = "office"
description = "Friday and Saturday off"
weekend = ["Friday", "Saturday"]
$$));
SELECT plan_of($$SELECT id FROM invoices WHERE add_working_days(issued, 5, E'\nname = "office"\ndescription = "Friday and Saturday off"\nweekend = ["Friday", "Saturday"]\n') = '2024-03-03'$$)
         LIKE '%invoices_due_office%' AS uses_the_text_index;
DROP TABLE invoices;
