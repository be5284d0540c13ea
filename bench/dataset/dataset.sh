#!/bin/bash
# The realistic data set: a private database server in DIR holding database quarn_bench, made from
# the shipped schema and filled with a busy firm's five years of orders.
# Usage: dataset.sh create DIR [SCALE]  make (or remake) it; the server is left stopped
#        dataset.sh start DIR           start its server; the port is written to DIR/port
#        dataset.sh stop DIR            stop its server
#        dataset.sh copy DIR FROM       make DIR a copy of the set in FROM (for a benchmark that writes; FROM's
#                                       server must be stopped), its server left stopped
#        dataset.sh remove DIR          stop its server and remove it (a copy a benchmark wrote into)
# The shipped schema is taken from $QUARN_SCHEMA, else build/quarn/schema.sql beside this folder.
set -euo pipefail
cmd=$1
dir=$(realpath -m "$2")
scale=${3:-1.0}
here=$(cd "$(dirname "$0")" && pwd)
schema=${QUARN_SCHEMA:-$here/../../build/quarn/schema.sql}

find_tool() {
    for d in /usr/sbin /usr/bin /usr/local/sbin /usr/local/bin; do
        [ -x "$d/$1" ] && { echo "$d/$1"; return 0; }
    done
    command -v "$1"
}

userarg=()
[ "$(id -u)" -eq 0 ] && userarg=(--user=root)

client() {
    "$(find_tool mariadb)" --no-defaults --protocol=socket --socket="$dir/mysqld.sock" -uroot \
        --local-infile=1 --default-character-set=utf8mb4 "$@"
}

# Stops the server once the process named in $QUARN_SERVER_OWNER (the benchmark that started it) has ended, however
# it ended; a server started by hand, with no owner named, runs until stopped.
watch_owner() {
    local owner=${QUARN_SERVER_OWNER:-} pid
    [ -n "$owner" ] || return 0
    pid=$(cat "$dir/mariadbd.pid")
    (
        trap '' HUP
        while kill -0 "$owner" 2>/dev/null && kill -0 "$pid" 2>/dev/null; do sleep 1; done
        kill -0 "$pid" 2>/dev/null && kill -TERM "$pid" 2>/dev/null
        for _ in $(seq 1 600); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    ) </dev/null >/dev/null 2>&1 &
    disown
}

start_server() {
    [ -f "$dir/mariadbd.pid" ] && kill -0 "$(cat "$dir/mariadbd.pid")" 2>/dev/null && return 0
    mkdir -p "$dir/tmp"
    local port
    # A port the caller was given (QUARN_PORT), else a free one.
    port=${QUARN_PORT:-$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')}
    # A large buffer pool holds the whole set; the log is flushed once a second (bench data, not business data).
    "$(find_tool mariadbd)" --no-defaults "${userarg[@]}" --datadir="$dir/data" --port="$port" \
        --bind-address=127.0.0.1 --socket="$dir/mysqld.sock" --pid-file="$dir/mariadbd.pid" --tmpdir="$dir/tmp" \
        --skip-name-resolve --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
        --innodb-buffer-pool-size=2G --innodb-log-file-size=512M --innodb-flush-log-at-trx-commit=2 \
        --local-infile=1 --max-connections=100 --log-error="$dir/error.log" >/dev/null 2>&1 &
    for _ in $(seq 1 600); do
        if "$(find_tool mariadb-admin)" --no-defaults --protocol=socket --socket="$dir/mysqld.sock" -uroot ping \
            >/dev/null 2>&1; then
            echo "$port" >"$dir/port"
            watch_owner
            echo "data set server up on port $port"
            return 0
        fi
        sleep 0.1
    done
    echo "data set server did not start" >&2
    cat "$dir/error.log" >&2 || true
    exit 1
}

stop_server() {
    [ -f "$dir/mariadbd.pid" ] || return 0
    local pid
    pid=$(cat "$dir/mariadbd.pid" 2>/dev/null || true)
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid"
        for _ in $(seq 1 600); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    fi
    rm -f "$dir/mariadbd.pid" "$dir/port"
}

case "$cmd" in
create)
    [ -f "$schema" ] || { echo "no shipped schema at $schema: build the project first" >&2; exit 1; }
    stop_server
    rm -rf "$dir"
    mkdir -p "$dir/tsv"
    "$(find_tool mariadb-install-db)" --no-defaults --datadir="$dir/data" "${userarg[@]}" \
        --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve --force >"$dir/install.log" 2>&1
    start_server
    t0=$(date +%s)
    python3 "$here/generate.py" "$dir/tsv" "$scale"
    t1=$(date +%s)
    client -e "CREATE DATABASE quarn_bench CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"
    client quarn_bench <"$schema"
    client quarn_bench <"$dir/tsv/load.sql"
    client quarn_bench -e "ANALYZE TABLE \`order\`, customer, order_item, pay, ext_cost" >/dev/null
    # The rows were loaded behind the program's back: without a schema version, the first program to open
    # the set runs its upgrade, which makes what it keeps beside the rows (the orders' summaries) from them.
    client quarn_bench -e "DELETE FROM parameter WHERE pname = 'upgrade_database_v'"
    t2=$(date +%s)
    rm -rf "$dir/tsv"
    stop_server
    echo "generated in $((t1 - t0)) s, loaded in $((t2 - t1)) s: $dir"
    ;;
copy)
    from=$(realpath -m "${3:?usage: $0 copy DIR FROM}")
    [ -d "$from/data" ] || { echo "no data set in $from: make it first (target bench_dataset)" >&2; exit 1; }
    if [ -f "$from/mariadbd.pid" ] && kill -0 "$(cat "$from/mariadbd.pid")" 2>/dev/null; then
        echo "the server of $from runs: a copy of its files would not be whole; stop it first" >&2
        exit 1
    fi
    stop_server
    rm -rf "$dir"
    mkdir -p "$dir"
    cp -a --reflink=auto "$from/data" "$dir/data"
    echo "copied $from to $dir"
    ;;
remove)
    stop_server
    rm -rf "$dir"
    ;;
start) start_server ;;
stop) stop_server ;;
*) echo "usage: $0 create|start|stop|copy|remove DIR [SCALE|FROM]" >&2; exit 2 ;;
esac
