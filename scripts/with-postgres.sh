#!/bin/sh
# Runs a command beside a throwaway PostgreSQL cluster (Debian's postgresql 15) in a temporary
# folder, reachable only through a socket in that folder, and removes it afterwards. The
# command finds the cluster's connection string in WENDRIL_HUB_TEST_PG, and shell commands
# that stop and start the cluster in WENDRIL_HUB_TEST_PG_STOP and WENDRIL_HUB_TEST_PG_START. Run as root, the
# cluster runs as the unprivileged user postgres.
#
# Usage: scripts/with-postgres.sh COMMAND [ARGUMENTS...]
set -eu

bin=${WENDRIL_PG_BIN:-/usr/lib/postgresql/15/bin}
if [ ! -x "$bin/initdb" ]; then
    echo "with-postgres.sh: $bin/initdb is missing (Debian package postgresql)" >&2
    exit 1
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/wendril-pg.XXXXXX")
as=""
if [ "$(id -u)" -eq 0 ]; then
    chown postgres "$dir"
    # The cluster's user must reach the folder: a TMPDIR private to root is of no use.
    if ! runuser -u postgres -- test -w "$dir"; then
        rm -rf "$dir"
        dir=$(mktemp -d /tmp/wendril-pg.XXXXXX)
        chown postgres "$dir"
    fi
    as="runuser -u postgres --"
fi

stop() {
    $as "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

$as "$bin/initdb" -D "$dir/data" -A trust -U wendril -E UTF8 --locale=C --no-sync \
    >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
options="-c listen_addresses= -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300"
$as "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -o "$options" start >/dev/null ||
    { cat "$dir/server.log" >&2; exit 1; }

# Shell commands that stop and start the cluster again, for tests of a database restart.
WENDRIL_HUB_TEST_PG_STOP="$as $bin/pg_ctl -D $dir/data -m fast -w stop"
WENDRIL_HUB_TEST_PG_START="$as $bin/pg_ctl -D $dir/data -l $dir/server.log -w -o '$options' start"
export WENDRIL_HUB_TEST_PG_STOP WENDRIL_HUB_TEST_PG_START

WENDRIL_HUB_TEST_PG="postgresql://wendril@/postgres?host=$dir"
export WENDRIL_HUB_TEST_PG
status=0
"$@" || status=$?
exit $status
