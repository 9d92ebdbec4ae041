-- 10,000,000 rows counted by a parallel plan: a Gather with its workers
-- launched, and the answers of the serial plan.
SET DateStyle = ISO;

CREATE UNLOGGED TABLE many (d date, n integer);
INSERT INTO many SELECT date '2001-01-01' + i % 20000, i % 241 - 120 FROM generate_series(1, 10000000) i;
VACUUM ANALYZE many;

-- The plan's workers as EXPLAIN ANALYZE reports them.
CREATE FUNCTION workers_launched(query text) RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
  plan json;
BEGIN
  EXECUTE 'EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF, FORMAT JSON) ' || query INTO plan;
  RETURN (SELECT (node ->> 'Workers Launched')::int
            FROM json_array_elements(plan) p, LATERAL (SELECT p -> 'Plan' -> 'Plans' -> 0 AS node) g
           WHERE node ->> 'Node Type' = 'Gather');
END
$$;

SET max_parallel_workers_per_gather = 2;
SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
EXPLAIN (COSTS OFF)
SELECT count(*), sum(add_working_days(d, n) - date '2000-01-01'), sum(working_days_between(d, d + n, 'uk')),
       count(*) FILTER (WHERE is_working_day(d, 'target'))
  FROM many;
SELECT workers_launched($$SELECT sum(add_working_days(d, n) - date '2000-01-01') FROM many$$) AS workers_launched;
SELECT count(*), sum(add_working_days(d, n) - date '2000-01-01') AS added,
       sum(working_days_between(d, d + n, 'uk')) AS between, count(*) FILTER (WHERE is_working_day(d, 'target')) AS working
  FROM many \gset parallel_

SET max_parallel_workers_per_gather = 0;
EXPLAIN (COSTS OFF)
SELECT count(*), sum(add_working_days(d, n) - date '2000-01-01') FROM many;
SELECT count(*), sum(add_working_days(d, n) - date '2000-01-01') AS added,
       sum(working_days_between(d, d + n, 'uk')) AS between, count(*) FILTER (WHERE is_working_day(d, 'target')) AS working
  FROM many \gset serial_

SELECT :parallel_count AS rows, :'parallel_added' = :'serial_added' AS same_added,
       :'parallel_between' = :'serial_between' AS same_between, :'parallel_working' = :'serial_working' AS same_working;
DROP TABLE many;
