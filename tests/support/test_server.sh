#!/usr/bin/env bash
# A throwaway PostgreSQL for the tests that run against a household server.
#   test_server.sh start STATE [PORT]   starts one and writes STATE/conninfo
#   test_server.sh stop STATE           stops it and removes its files
# It listens on a socket in a private folder, and with PORT on 127.0.0.1
# too (the conninfo then goes over loopback, as to another computer).
# PostgreSQL refuses to run as root, so under root it runs as "nobody".
set -euo pipefail
command=${1:?start or stop}
state=${2:?state folder}
port=${3:-}
mkdir -p "$state"

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "PostgreSQL's server is not installed (scripts/deps.sh installs it)." >&2
    exit 1
fi

as_server() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u nobody -- "$@"
    else
        "$@"
    fi
}

stop() {
    [ -f "$state/folder" ] || return 0
    local folder
    folder=$(cat "$state/folder")
    if [ -d "$folder/db" ]; then
        as_server "$bin/pg_ctl" -D "$folder/db" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$folder" "$state/folder" "$state/conninfo"
}

case "$command" in
stop)
    stop
    ;;
start)
    stop
    folder=$(mktemp -d /tmp/nookwell-pg.XXXXXX)
    echo "$folder" >"$state/folder"
    [ "$(id -u)" -eq 0 ] && chown nobody "$folder"
    as_server "$bin/initdb" -D "$folder/db" -U postgres --auth=trust --encoding=UTF8 \
        --locale=C.UTF-8 --lc-collate=C >"$folder/initdb.log" 2>&1 ||
        { cat "$folder/initdb.log" >&2; exit 1; }
    # Only a socket, and speed over durability: the cluster lives for one run.
    listen=""
    [ -n "$port" ] && listen="127.0.0.1"
    as_server "$bin/pg_ctl" -D "$folder/db" -l "$folder/server.log" -w -t 60 \
        -o "-c listen_addresses='$listen' -c port=${port:-5432} \
            -c unix_socket_directories='$folder' -c fsync=off \
            -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
        start >/dev/null || { cat "$folder/server.log" >&2; exit 1; }
    # The tests' role owns what it makes, as a household's role would:
    # no superuser.
    psql -X -q -h "$folder" -p "${port:-5432}" -U postgres -d postgres \
        -c "CREATE ROLE nookwell LOGIN CREATEDB" >/dev/null
    if [ -n "$port" ]; then
        echo "host=127.0.0.1 port=$port user=nookwell dbname=postgres" >"$state/conninfo"
    else
        echo "host=$folder user=nookwell dbname=postgres" >"$state/conninfo"
    fi
    ;;
*)
    echo "usage: $0 start|stop STATE" >&2
    exit 2
    ;;
esac
