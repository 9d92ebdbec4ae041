# server.sh - throw-away PostgreSQL clusters that hold this build's
# extension, for the tests (run_tests.sh) and the benchmark
# (bench/pg_bench.sh).  Sourced by bash; every function fails the caller
# through pg_fail, which the caller defines.
#
# The extension is staged as its install rules put it (cmake --install
# --component postgresql, with DESTDIR) into a copy of the server: the
# server finds its share and lib folders relative to its own program, so a
# copy of the programs beside links to the installed share and lib files,
# with the staged files among them, is a server that holds this build's
# extension and no other, and nothing of the machine's installation changes.
#
# initdb refuses to run as root: as root, the clusters run as the user
# postgres (runuser), in a folder of theirs.  The sockets lie in that
# folder, and listen_addresses is empty: no TCP port is opened.
#
#   pg_setup WORK BUILD COMPONENT PG_CONFIG   the staged copy of the server in WORK/server
#   pg_start NAME PORT [SETTING...]           a cluster WORK/NAME, its socket in WORK/sockets
#   pg_stop_all                               stops the clusters started
#   as_server_user COMMAND...                 runs COMMAND as the clusters' user
#   pg_psql PORT [PSQL ARGUMENTS...]          psql as the superuser postgres, database postgres

pg_clusters=()

as_server_user() {
  if [ "$(id -u)" = 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

pg_setup() {
  pg_work=$1
  local build=$2 component=$3 pg_config=$4
  pg_bindir=$("$pg_config" --bindir) || pg_fail "$pg_config --bindir failed"
  pg_pkglibdir=$("$pg_config" --pkglibdir) || pg_fail "$pg_config --pkglibdir failed"
  pg_sharedir=$("$pg_config" --sharedir) || pg_fail "$pg_config --sharedir failed"
  pg_server=$pg_work/server

  DESTDIR=$pg_work/stage cmake --install "$build" --component "$component" >"$pg_work/install.log" 2>&1 ||
    { cat "$pg_work/install.log" >&2; pg_fail "cmake --install --component $component failed"; }
  local module control
  module=$(find "$pg_work/stage" -name daycount.so -type f | head -n 1)
  control=$(find "$pg_work/stage" -name daycount.control -type f | head -n 1)
  [ -n "$module" ] || pg_fail "the install staged no daycount.so"
  [ -n "$control" ] || pg_fail "the install staged no daycount.control"

  mkdir -p "$pg_server$pg_bindir" "$pg_server$pg_pkglibdir" "$pg_server$pg_sharedir/extension"
  # The programs that find the share and lib folders from where they lie
  # are copied (they resolve links); the others are linked.
  local program file
  for program in postgres initdb pg_ctl; do
    cp "$pg_bindir/$program" "$pg_server$pg_bindir/"
  done
  for program in "$pg_bindir"/*; do
    [ -e "$pg_server$pg_bindir/$(basename "$program")" ] || ln -s "$program" "$pg_server$pg_bindir/"
  done
  for file in "$pg_pkglibdir"/*; do
    [ "$(basename "$file")" = daycount.so ] || ln -s "$file" "$pg_server$pg_pkglibdir/"
  done
  for file in "$pg_sharedir"/*; do
    [ "$(basename "$file")" = extension ] || ln -s "$file" "$pg_server$pg_sharedir/"
  done
  for file in "$pg_sharedir"/extension/*; do
    case $(basename "$file") in daycount.control | daycount--*) continue ;; esac
    ln -s "$file" "$pg_server$pg_sharedir/extension/"
  done
  cp "$module" "$pg_server$pg_pkglibdir/daycount.so"
  cp "$control" "$(dirname "$control")"/daycount--*.sql "$pg_server$pg_sharedir/extension/"

  mkdir -p "$pg_work/sockets" "$pg_work/home/.config"
  if [ "$(id -u)" = 0 ]; then
    id -u postgres >/dev/null 2>&1 || pg_fail "running as root, and there is no user postgres to run the server as"
    chown -R postgres: "$pg_work"
  fi
  export HOME=$pg_work/home XDG_CONFIG_HOME=$pg_work/home/.config
  unset PGHOST PGPORT PGUSER PGDATABASE PGSERVICE PGOPTIONS PGPASSWORD PGDATA
  export LC_ALL=C.UTF-8 TZ=UTC PGTZ=UTC
}

pg_start() {
  local name=$1 port=$2 data=$pg_work/$1
  shift 2
  as_server_user env HOME="$HOME" "$pg_server$pg_bindir/initdb" -D "$data" -U postgres -A trust -E UTF8 \
    --locale=C.UTF-8 --no-sync >"$pg_work/initdb-$name.log" 2>&1 ||
    { cat "$pg_work/initdb-$name.log" >&2; pg_fail "initdb of the cluster $name failed"; }
  {
    echo "listen_addresses = ''"
    echo "unix_socket_directories = '$pg_work/sockets'"
    echo "port = $port"
    echo "fsync = off"
    echo "full_page_writes = off"
    local setting
    for setting in "$@"; do echo "$setting"; done
  } >>"$data/postgresql.conf"
  pg_clusters+=("$data")
  as_server_user env HOME="$HOME" "$pg_server$pg_bindir/pg_ctl" -D "$data" -l "$pg_work/server-$name.log" -w -t 60 \
    start >/dev/null 2>&1 || { tail -n 20 "$pg_work/server-$name.log" >&2; pg_fail "the cluster $name did not start"; }
}

pg_stop_all() {
  local data
  for data in "${pg_clusters[@]}"; do
    as_server_user "$pg_server$pg_bindir/pg_ctl" -D "$data" -m fast stop >/dev/null 2>&1 || true
  done
  pg_clusters=()
}

pg_psql() {
  local port=$1
  shift
  as_server_user env HOME="$HOME" "$pg_server$pg_bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$pg_work/sockets" \
    -p "$port" -U postgres -d postgres "$@"
}
