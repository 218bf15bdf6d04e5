#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the suites and the demo.
#
#   scripts/pg-cluster.sh start DIR   creates and starts a cluster in DIR (an empty folder),
#                                     loads the plant schema into the template database
#                                     norva_empty and the demo plant (scale 1, ending 2024-12-31) into
#                                     norva_demo, and prints export lines for eval
#   scripts/pg-cluster.sh stop DIR    stops the cluster and removes DIR
#
# The server listens on 127.0.0.1 only and on a Unix socket inside DIR. Connections over TCP
# need a password (scram-sha-256); the passwords are random per cluster and go into a
# credentials file (mode 0600) in DIR, which NORVA_CREDENTIALS names. Exported:
#   NORVA_PG_URL         postgresql://norva_app@127.0.0.1:PORT/norva_demo (the login user)
#   NORVA_PG_ADMIN_URL   postgresql://norva_admin@127.0.0.1:PORT/norva_demo (owner of the plant)
#   NORVA_PG_TEMPLATE    norva_empty
#   NORVA_CREDENTIALS    the credentials file
#   PGHOST PGPORT        the socket folder and port (for psql)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

pgbin=${NORVA_PG_BIN:-/usr/lib/postgresql/15/bin}

# As root the server runs as the postgres user; otherwise as the caller.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

case "$cmd" in
stop)
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$pgbin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf -- "$dir"
  exit 0
  ;;
start) ;;
*) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac

[ -x "$pgbin/initdb" ] || { echo "PostgreSQL 15 is not installed ($pgbin)" >&2; exit 1; }
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$dir"
fi
chmod 0711 "$dir"

{
  as_owner "$pgbin/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C.UTF-8 --lc-collate=C --lc-ctype=C.UTF-8 \
    --auth-local=trust --auth-host=scram-sha-256 --no-sync
} >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }

# A free port on 127.0.0.1.
port=""
for _ in $(seq 1 50); do
  p=$((20000 + RANDOM % 20000))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then port=$p; break; fi
done
[ -n "$port" ] || { echo "no free port found" >&2; exit 1; }

mkdir -p "$dir/sock"
[ "$(id -u)" -eq 0 ] && chown postgres: "$dir/sock"
cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir/sock'
max_connections = 200
fsync = off
synchronous_commit = off
full_page_writes = off
shared_buffers = 128MB
log_min_messages = warning
log_min_error_statement = panic
CONF
# Only this machine: the socket and 127.0.0.1.
cat >"$dir/data/pg_hba.conf" <<HBA
local all all trust
host  all all 127.0.0.1/32 scram-sha-256
HBA

as_owner "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null \
  || { cat "$dir/server.log" >&2; exit 1; }

psql_su() { "$pgbin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir/sock" -p "$port" -U postgres "$@"; }

secret() { head -c 18 /dev/urandom | base64 | tr -d '/+=' ; }
app_pw=$(secret)
admin_pw=$(secret)

psql_su -d postgres >/dev/null <<SQL
CREATE ROLE norva_admin LOGIN CREATEDB CREATEROLE PASSWORD '$admin_pw';
CREATE ROLE norva_user NOLOGIN;
-- The login user holds the role without inheriting it: its rights come only with SET ROLE.
CREATE ROLE norva_app LOGIN NOINHERIT PASSWORD '$app_pw';
GRANT norva_user TO norva_app;
GRANT norva_user TO norva_admin WITH ADMIN OPTION;
-- The owner of the plant watches and ends sessions (suites, maintenance).
GRANT pg_read_all_stats, pg_signal_backend TO norva_admin;
CREATE DATABASE norva_empty OWNER norva_admin TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C.UTF-8';
SQL
# orafce is created by the superuser; everything else belongs to norva_admin.
psql_su -d norva_empty -c "CREATE EXTENSION orafce" >/dev/null
"$pgbin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir/sock" -p "$port" -U norva_admin -d norva_empty \
  -f "$root/db/postgres/schema.sql" -f "$root/db/postgres/objects.sql" >/dev/null
psql_su -d postgres -c "ALTER DATABASE norva_empty WITH ALLOW_CONNECTIONS true IS_TEMPLATE true" >/dev/null
psql_su -d postgres -c "CREATE DATABASE norva_demo OWNER norva_admin TEMPLATE norva_empty" >/dev/null
# Settings of a database are not copied with it.
psql_su -d norva_demo -c "SET ROLE norva_admin; SELECT norva.configure_database()" >/dev/null

creds="$dir/credentials"
umask 077
url_app="postgresql://norva_app@127.0.0.1:$port/norva_demo"
url_admin="postgresql://norva_admin@127.0.0.1:$port/norva_demo"
{
  echo "password:norva_app@$url_app=$app_pw"
  echo "password:norva_admin@$url_admin=$admin_pw"
  echo "password:norva_app@127.0.0.1:$port=$app_pw"
  echo "password:norva_admin@127.0.0.1:$port=$admin_pw"
} >"$creds"
[ "$(id -u)" -eq 0 ] || true

# The demo plant, when the report tool is built.
tool=""
for b in "${NORVA_BUILD_DIR:-$root/build}" "$root/build"; do
  if [ -x "$b/tools/norva-report" ]; then tool="$b/tools/norva-report"; break; fi
done
if [ -n "$tool" ]; then
  NORVA_CREDENTIALS="$creds" "$tool" demo-db --db "$url_admin" --scale 1 --end 2024-12-31 --force \
    >"$dir/demo.log" 2>&1 || echo "echo 'pg-cluster: demo data not loaded, see $dir/demo.log' >&2;"
fi

cat <<OUT
export NORVA_PG_URL='$url_app'
export NORVA_PG_ADMIN_URL='$url_admin'
export NORVA_PG_TEMPLATE='norva_empty'
export NORVA_CREDENTIALS='$creds'
export PGHOST='$dir/sock'
export PGPORT='$port'
OUT
