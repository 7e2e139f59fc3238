#!/usr/bin/env bash
# A throwaway PostgreSQL for the tests that run against a household server.
#   test_server.sh start STATE [PORT]   starts one and writes STATE/conninfo
#   test_server.sh stop STATE           stops it and removes its files
# It listens on a socket in a private folder, and with PORT on 127.0.0.1
# too (the conninfo then goes over loopback, as to another computer).
# Every role but one is trusted; "nookwell_pw" must give its password
# (scram-sha-256), as a household's server asks: STATE/conninfo-password
# reaches its own database without the password, which STATE/password holds.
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
    rm -rf "$folder" "$state/folder" "$state/conninfo" "$state/conninfo-password" \
        "$state/password"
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
    # The password role's lines come first: the first line that fits wins.
    hba="$folder/db/pg_hba.conf"
    { printf 'local all nookwell_pw scram-sha-256\nhost all nookwell_pw 127.0.0.1/32 scram-sha-256\n'
      cat "$hba"; } >"$hba.new"
    cat "$hba.new" >"$hba" && rm -f "$hba.new"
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
    password=$(od -An -tx1 -N12 /dev/urandom | tr -d ' \n')
    psql -X -q -h "$folder" -p "${port:-5432}" -U postgres -d postgres \
        -c "SET password_encryption = 'scram-sha-256'" \
        -c "CREATE ROLE nookwell_pw LOGIN PASSWORD '$password'" \
        -c "CREATE DATABASE nookwell_pw OWNER nookwell_pw" >/dev/null
    (umask 077 && echo "$password" >"$state/password")
    if [ -n "$port" ]; then
        where="host=127.0.0.1 port=$port"
    else
        where="host=$folder"
    fi
    echo "$where user=nookwell dbname=postgres" >"$state/conninfo"
    echo "$where user=nookwell_pw dbname=nookwell_pw" >"$state/conninfo-password"
    ;;
*)
    echo "usage: $0 start|stop STATE" >&2
    exit 2
    ;;
esac
