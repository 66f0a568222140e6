#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests and the benchmarks: a new cluster in a folder of
# its own, listening on the loopback address only, trusting its one user, gone when stopped.
#
#   postgres-cluster.sh start DIR [PORT]   prints the address the tests take
#   postgres-cluster.sh stop DIR
#
# The server refuses to run as root, so under root it runs as the "postgres" user that
# Debian's package creates.
set -euo pipefail

action=${1:?start or stop}
dir=${2:?folder of the cluster}
port=${3:-55432}

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ]; then
    echo "PostgreSQL is not installed (Debian package postgresql)" >&2
    exit 1
fi

as_server=()
if [ "$(id -u)" -eq 0 ]; then
    as_server=(runuser -u postgres --)
fi

case "$action" in
start)
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    if [ ! -f "$dir/data/PG_VERSION" ]; then
        "${as_server[@]}" "$bin/initdb" -D "$dir/data" -U workshop --auth=trust \
            --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log"
    fi
    # Durability is not wanted from a server that lives for one test run.
    "${as_server[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
        start >/dev/null
    echo "postgresql://workshop@127.0.0.1:$port/postgres"
    ;;
stop)
    if [ -f "$dir/data/postmaster.pid" ]; then
        "${as_server[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null
    fi
    rm -rf "$dir"
    ;;
*)
    echo "unknown action: $action" >&2
    exit 2
    ;;
esac
