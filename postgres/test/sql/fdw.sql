-- Past one machine: a second cluster joined by postgres_fdw.  With
-- daycount listed in the foreign server's extensions, a filter on its
-- functions runs on the remote (EXPLAIN VERBOSE shows it in the Remote
-- SQL); without, it runs here, with the same answers.  Then a table
-- partitioned over two foreign servers.
SET DateStyle = ISO;
\getenv sockets DAYCOUNT_SOCKETS
\getenv remote_port DAYCOUNT_REMOTE_PORT
\set main_db :DBNAME
\set main_port :PORT

-- The remote: the extension, and the invoices of two regions in two databases.
\c postgres postgres :sockets :remote_port
CREATE DATABASE east;
CREATE DATABASE west;
\c east postgres :sockets :remote_port
CREATE EXTENSION daycount;
CREATE TABLE invoices (id integer, issued date, terms integer, region text);
-- The region names the calendar the rows count with.
INSERT INTO invoices SELECT i, date '2024-01-01' + i % 700, 10 + i % 40, 'us' FROM generate_series(1, 20000) i;
\c west postgres :sockets :remote_port
CREATE EXTENSION daycount;
CREATE TABLE invoices (id integer, issued date, terms integer, region text);
INSERT INTO invoices SELECT i, date '2024-01-01' + i % 700, 10 + i % 40, 'uk' FROM generate_series(20001, 30000) i;

\c :main_db postgres :sockets :main_port
SET DateStyle = ISO;
CREATE EXTENSION postgres_fdw;
CREATE SERVER east FOREIGN DATA WRAPPER postgres_fdw
  OPTIONS (host :'sockets', port :'remote_port', dbname 'east', extensions 'daycount');
CREATE SERVER west FOREIGN DATA WRAPPER postgres_fdw
  OPTIONS (host :'sockets', port :'remote_port', dbname 'west', extensions 'daycount');
CREATE USER MAPPING FOR CURRENT_USER SERVER east OPTIONS (user 'postgres');
CREATE USER MAPPING FOR CURRENT_USER SERVER west OPTIONS (user 'postgres');
CREATE FOREIGN TABLE east_invoices (id integer, issued date, terms integer, region text)
  SERVER east OPTIONS (table_name 'invoices');

-- The filter goes to the remote: with the default calendar, and with the
-- calendar in a column of the remote table.
EXPLAIN (VERBOSE, COSTS OFF)
SELECT id FROM east_invoices WHERE add_working_days(issued, terms) = '2024-03-01';
EXPLAIN (VERBOSE, COSTS OFF)
SELECT count(*) FROM east_invoices WHERE working_days_between(issued, '2024-12-31', region, true) > 200;
-- A calendar (or land) written as a constant of the query stays here:
-- postgres_fdw sends a function of text arguments only when their
-- collation comes from a column of the remote table, and a constant's
-- does not.  The answers are the same.
EXPLAIN (VERBOSE, COSTS OFF)
SELECT count(*) FROM east_invoices WHERE working_days_between(issued, '2024-12-31', 'uk', true) > 200;
SELECT count(*) AS remote_answer FROM east_invoices WHERE add_working_days(issued, terms) = '2024-03-01';
-- The same rows counted here.
SELECT count(*) AS local_answer
  FROM (SELECT * FROM east_invoices OFFSET 0) i WHERE add_working_days(issued, terms) = '2024-03-01';

-- Without the extension listed, the remote is not trusted with it: the
-- filter runs here, with the same answer.
ALTER SERVER east OPTIONS (DROP extensions);
EXPLAIN (VERBOSE, COSTS OFF)
SELECT id FROM east_invoices WHERE add_working_days(issued, terms) = '2024-03-01';
SELECT count(*) AS filtered_here FROM east_invoices WHERE add_working_days(issued, terms) = '2024-03-01';
ALTER SERVER east OPTIONS (ADD extensions 'daycount');

-- A table partitioned over the two foreign servers: each part's filter
-- runs on its own remote.
CREATE TABLE invoices (id integer, issued date, terms integer, region text) PARTITION BY LIST (region);
CREATE FOREIGN TABLE invoices_east PARTITION OF invoices FOR VALUES IN ('us')
  SERVER east OPTIONS (table_name 'invoices');
CREATE FOREIGN TABLE invoices_west PARTITION OF invoices FOR VALUES IN ('uk')
  SERVER west OPTIONS (table_name 'invoices');
EXPLAIN (VERBOSE, COSTS OFF)
SELECT region, count(*) FROM invoices WHERE add_working_days(issued, terms, region) = '2024-03-01' GROUP BY region;
SELECT region, count(*) FROM invoices WHERE add_working_days(issued, terms, region) = '2024-03-01'
 GROUP BY region ORDER BY region;
SELECT region, count(*) FROM (SELECT * FROM invoices OFFSET 0) i
 WHERE add_working_days(issued, terms, region) = '2024-03-01' GROUP BY region ORDER BY region;

DROP TABLE invoices;
DROP FOREIGN TABLE east_invoices;
DROP SERVER east CASCADE;
DROP SERVER west CASCADE;
\c postgres postgres :sockets :remote_port
DROP DATABASE east;
DROP DATABASE west;
\c :main_db postgres :sockets :main_port
