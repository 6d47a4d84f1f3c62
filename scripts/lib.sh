# Shared shell routines of the project's scripts: build and the local
# PostgreSQL clusters. Sourced, not run.

KV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KV_PGBIN="/usr/lib/postgresql/15/bin"

# Runs a command as the account that owns clusters: postgres when we are
# root (the server refuses root), ourselves otherwise.
kv_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    (cd / && runuser -u postgres -- "$@")
  else
    "$@"
  fi
}

# kv_build DIR [OPTIMISATION [BUILD ARGS...]]: configures DIR when it is new
# or was set up with another optimisation level (default -O2, the
# program's) or another choice of tests (KV_BUILD_TESTS, ON unless the
# caller sets it), then builds (the default targets, or what the arguments
# say).
kv_build() {
  local build_dir="$1" opt="${2:--O2}" tests="${KV_BUILD_TESTS:-ON}"
  shift $(($# < 2 ? $# : 2))
  local jobs
  jobs="${KV_JOBS:-$(nproc)}"
  if [ ! -f "$build_dir/build.ninja" ] ||
     ! grep -qx "KV_OPTIMIZE:STRING=$opt" "$build_dir/CMakeCache.txt" 2>/dev/null ||
     ! grep -qx "KV_BUILD_TESTS:BOOL=$tests" "$build_dir/CMakeCache.txt" 2>/dev/null; then
    cmake -S "$KV_ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DKV_OPTIMIZE="$opt" -DKV_BUILD_TESTS="$tests" -DKV_BUILD_BENCHMARKS="$tests" >/dev/null
  fi
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  # Paths relative to the checkout, so clones in other folders share the cache.
  export CCACHE_BASEDIR="$KV_ROOT" CCACHE_NOHASHDIR=1
  cmake --build "$build_dir" -j "$jobs" "$@"
}

# kv_cluster_init DIR PORT: a new cluster in DIR/data with its socket in
# DIR/sock, reachable only over that socket, trust authentication.
kv_cluster_init() {
  local dir="$1" port="$2"
  mkdir -p "$dir/data" "$dir/sock"
  if [ "$(id -u)" -eq 0 ]; then chown -R postgres:postgres "$dir"; fi
  kv_as_owner "$KV_PGBIN/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 \
    --locale=pt_BR.UTF-8 --lc-messages=C >/dev/null
  cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = ''
port = $port
unix_socket_directories = '$dir/sock'
max_connections = 200
shared_buffers = 128MB
CONF
}

kv_cluster_start() {
  local dir="$1"; shift
  kv_as_owner "$KV_PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -s "$@" start >/dev/null
}

kv_cluster_stop() {
  local dir="$1"
  kv_as_owner "$KV_PGBIN/pg_ctl" -D "$dir/data" -m fast -w -s stop >/dev/null 2>&1 || true
}

kv_cluster_running() {
  kv_as_owner "$KV_PGBIN/pg_ctl" -D "$1/data" status >/dev/null 2>&1
}

# kv_psql ARGS...: psql as the superuser over the cluster in PGHOST/PGPORT.
kv_psql() {
  PGUSER=postgres psql -X -q -v ON_ERROR_STOP=1 "$@"
}

# kv_test_cluster_start [SHARED_BUFFERS]: the throw-away cluster of the tests
# and benchmarks, with the template database loaded; exports PGHOST, PGPORT,
# KV_PGHOST, KV_PGPORT, KV_TEMPLATE_DB and KV_TEST_CLUSTER (its folder, which
# kv_test_cluster_stop removes). SHARED_BUFFERS, when given, replaces the
# server's buffer pool size (the benchmarks keep that of kv_cluster_init).
kv_test_cluster_start() {
  local buffers="${1:-}"
  # The cluster's folders sit outside the checkout, which the postgres
  # account may not be able to enter. Every test copies the template database
  # and drops its copy again, some two thousand files each time: in memory
  # (/dev/shm, when it has room) that costs a third less than on disk.
  local base=/tmp port=54329
  if [ -d /dev/shm ] && [ "$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')" -ge 2097152 ] 2>/dev/null; then
    base=/dev/shm
  fi
  KV_TEST_CLUSTER="$(mktemp -d "$base/kv-test.XXXXXX")"
  export KV_TEST_CLUSTER
  chmod 755 "$KV_TEST_CLUSTER"
  kv_cluster_init "$KV_TEST_CLUSTER" "$port"
  # A throw-away cluster: nothing is synced to disk, and the log stays small
  # (each copy and drop of a database ends with a checkpoint anyway). Most of
  # the tests' time is the server's, and a quarter of that went to work no
  # test needs: the autovacuum workers visiting each test's fresh database
  # and analysing what its test wrote, and the log that only a replica or a
  # crash would read. (The statistics stay counted: a test reads them.)
  cat >>"$KV_TEST_CLUSTER/data/postgresql.conf" <<CONF
fsync = off
synchronous_commit = off
full_page_writes = off
max_wal_size = 256MB
min_wal_size = 32MB
autovacuum = off
wal_level = minimal
max_wal_senders = 0
jit = off
# The server's day is the tests' day: they run with TZ=America/Sao_Paulo, and
# a server on UTC would start its next day three hours early.
timezone = 'America/Sao_Paulo'
CONF
  if [ -n "$buffers" ]; then
    echo "shared_buffers = $buffers" >>"$KV_TEST_CLUSTER/data/postgresql.conf"
  fi
  kv_cluster_start "$KV_TEST_CLUSTER"
  export PGHOST="$KV_TEST_CLUSTER/sock" PGPORT="$port"
  kv_create_database kv_template
  # The fixtures' stock helper (tests/support/estoque-teste.sql).
  kv_psql -d kv_template -f "$KV_ROOT/tests/support/estoque-teste.sql" >/dev/null
  export KV_PGHOST="$PGHOST" KV_PGPORT="$PGPORT" KV_TEMPLATE_DB=kv_template
}

kv_test_cluster_stop() {
  if [ -n "${KV_TEST_CLUSTER:-}" ]; then
    kv_cluster_stop "$KV_TEST_CLUSTER"
    rm -rf "$KV_TEST_CLUSTER"
  fi
}

# kv_create_database NAME: an empty database owned by the application role,
# with the schema of db/ loaded.
kv_create_database() {
  local name="$1"
  kv_psql -d postgres -f "$KV_ROOT/db/roles.sql" >/dev/null
  kv_psql -d postgres -c "create database \"$name\" owner kelvora" >/dev/null
  "$KV_ROOT/scripts/db-load" "$name"
}

# kv_run_cluster CLUSTER PORT INI: the local cluster of the run command in
# CLUSTER (made on PORT when it does not exist yet), running, reachable over
# its socket folder and over 127.0.0.1 with a password, with the database
# "kelvora" holding the schema and the demo data, and the data-source file
# INI naming it by address. Safe to call again: what exists is kept (the
# cluster, the database, the generated passwords). Runs in a subshell, so
# nothing of it stays in the caller's environment.
kv_run_cluster() (
  set -euo pipefail
  local cluster="$1" default_port="$2" ini="$3"
  local data; data="$(dirname "$ini")"
  # The cluster accepts connections over its own socket folder with trust
  # authentication (whoever can enter that folder may connect, and the folder
  # is private to the account that owns the cluster, and root), and over
  # 127.0.0.1 with a password: the report programs reach the database by
  # address, never by a socket folder.
  if [ ! -f "$cluster/data/PG_VERSION" ]; then
    # A folder left half-made by an interrupted first run is made again.
    rm -rf "$cluster/data"
    echo "run: creating the database cluster in $cluster"
    kv_cluster_init "$cluster" "$default_port"
    chmod 700 "$cluster/sock"
  fi
  port="$(sed -n 's/^port = \([0-9][0-9]*\)$/\1/p' "$cluster/data/postgresql.conf" | tail -n 1)"
  port="${port:-5432}"
  restart=0
  if ! grep -qx "listen_addresses = '127.0.0.1'" "$cluster/data/postgresql.conf"; then
    # The last line of a setting wins: a cluster made by an earlier run
    # (socket only) gets the address too.
    echo "listen_addresses = '127.0.0.1'" | kv_as_owner tee -a "$cluster/data/postgresql.conf" >/dev/null
    restart=1
  fi
  if grep -Eq '^host[[:space:]].*[[:space:]]trust[[:space:]]*$' "$cluster/data/pg_hba.conf"; then
    # Over the network every login gives its password.
    kv_as_owner sed -i -E 's/^(host[[:space:]].*[[:space:]])trust[[:space:]]*$/\1scram-sha-256/' \
      "$cluster/data/pg_hba.conf"
    restart=1
  fi
  if kv_cluster_running "$cluster" && [ "$restart" -eq 1 ]; then
    kv_cluster_stop "$cluster"
  fi
  if ! kv_cluster_running "$cluster"; then
    kv_cluster_start "$cluster"
  fi

  export PGHOST="$cluster/sock" PGPORT="$port"
  kv_psql -d postgres -f "$KV_ROOT/db/roles.sql" >/dev/null
  if [ -z "$(kv_psql -d postgres -At -c "select 1 from pg_database where datname = 'kelvora'")" ]; then
    echo "run: creating the database kelvora with the demo data"
    kv_psql -d postgres -c 'create database kelvora owner kelvora' >/dev/null
    if ! "$KV_ROOT/scripts/db-load" kelvora --demo; then
      # Leave nothing half-loaded behind, so that the next run tries again.
      kv_psql -d postgres -c 'drop database kelvora' >/dev/null
      exit 1
    fi
  fi

  # The passwords are generated once and kept in the data-source file.
  ini_value() {
    [ -f "$ini" ] || return 0
    awk -F= -v key="$1" '
      /^\[/ { in_section = ($0 == "[Kelvora]") ; next }
      in_section && $1 == key { sub(/^[^=]*=/, ""); print; exit }' "$ini"
  }
  password="$(ini_value Password)"
  [ -n "$password" ] || password="$(openssl rand -hex 12)"
  consulta_password="$(ini_value ConsultaPassword)"
  [ -n "$consulta_password" ] || consulta_password="$(openssl rand -hex 12)"
  # Set every time, so that a cluster made again takes the kept passwords.
  printf '%s\n' "alter role kelvora password :'pw';" "alter role consulta password :'cpw';" |
    kv_psql -d postgres -v pw="$password" -v cpw="$consulta_password" >/dev/null

  umask 077
  tmp_ini="$(mktemp "$data/odbc.ini.XXXXXX")"
  {
    echo "; Written by scripts/run for its local cluster; rewritten at every run."
    for alias in Kelvora Kelvora_Ext; do
      echo "[$alias]"
      echo "Database=kelvora"
      echo "Servername=127.0.0.1"
      echo "UID=kelvora"
      echo "Password=$password"
      echo "Port=$port"
      echo "ConsultaPassword=$consulta_password"
      echo
    done
  } >"$tmp_ini"
  mv "$tmp_ini" "$ini"
)

# The programs the tests run, each with the Debian package that brings it
# (scripts/install-deps installs them all).
KV_TEST_PROGRAMS=(
  "psql postgresql-client-15" "$KV_PGBIN/initdb postgresql-15" "$KV_PGBIN/pg_ctl postgresql-15"
  "python3 python3" "openssl openssl" "xmlsec1 xmlsec1"
  "pdftotext poppler-utils" "pdfinfo poppler-utils" "pdftoppm poppler-utils" "zbarimg zbar-tools"
  "xvfb-run xvfb" "Xvfb xvfb" "xauth xauth" "xdotool xdotool" "import imagemagick"
  "/usr/sbin/cupsd cups-daemon" "lp cups-client" "lpstat cups-client" "lpadmin cups-client"
)

# kv_check_test_programs: names every program of KV_TEST_PROGRAMS that is
# missing, and fails when there is one, before anything is built.
kv_check_test_programs() {
  local entry missing=()
  for entry in "${KV_TEST_PROGRAMS[@]}"; do
    command -v "${entry%% *}" >/dev/null 2>&1 || missing+=("${entry%% *} (Debian package ${entry#* })")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "test: the tests run programs that are missing:" >&2
    printf '  %s\n' "${missing[@]}" >&2
    echo "test: run scripts/install-deps (as root or with sudo)" >&2
    return 1
  fi
}
