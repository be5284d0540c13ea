#!/bin/bash
# Starts or stops the private MariaDB server that the database tests share.
# Usage: testserver.sh start|stop DIR
# The server listens on 127.0.0.1 on a free port written to DIR/port; root has no password.
set -euo pipefail
cmd=$1
dir=$2

find_tool() {
    for d in /usr/sbin /usr/bin /usr/local/sbin /usr/local/bin; do
        [ -x "$d/$1" ] && { echo "$d/$1"; return 0; }
    done
    command -v "$1"
}

# The data folder lives on the memory file system where there is one (a link to it in DIR): every test
# program makes its database from the schema, and on a busy disk each table's creation waits for the disk.
remove_data() {
    if [ -L "$dir/data" ]; then
        rm -rf "$(readlink -f "$dir/data")"
        rm -f "$dir/data"
    fi
    rm -rf "$dir/data"
}

stop_server() {
    [ -f "$dir/mariadbd.pid" ] || return 0
    local pid
    pid=$(cat "$dir/mariadbd.pid" 2>/dev/null || true)
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 1 300); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/mariadbd.pid"
}

# Ends servers of this kind whose folder is gone (a run ended before its cleanup, its build folder since removed):
# nothing else would ever stop them.
end_orphans() {
    local p args sock
    for p in /proc/[0-9]*; do
        [ -O "$p" ] || continue
        args=$(tr '\0' ' ' <"$p/cmdline" 2>/dev/null) || continue
        case "$args" in *mariadbd*--datadir=/dev/shm/quarn-testserver.*) ;; *) continue ;; esac
        sock=$(sed -n 's/.*--socket=\([^ ]*\).*/\1/p' <<<"$args")
        # The folder as the server itself sees it (its file system view may differ from this script's).
        [ -n "$sock" ] && [ -d "$p/root" ] && [ ! -d "$p/root$(dirname "$sock")" ] \
            && kill -TERM "${p#/proc/}" 2>/dev/null
    done
    return 0
}

# Stops the server once the process that started it (ctest, a benchmark) has ended, however it ended, and takes its
# data away: a run killed before its cleanup leaves no server behind.
watch_owner() {
    local owner=$1 pid=$2 data=$3
    (
        trap '' HUP
        while kill -0 "$owner" 2>/dev/null && kill -0 "$pid" 2>/dev/null; do sleep 1; done
        if kill -0 "$pid" 2>/dev/null; then
            kill -TERM "$pid" 2>/dev/null || true
            for _ in $(seq 1 300); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
            kill -KILL "$pid" 2>/dev/null || true
        fi
        [ -n "$data" ] && rm -rf "$data"
    ) </dev/null >/dev/null 2>&1 &
    disown
}

case "$cmd" in
start)
    stop_server
    remove_data
    end_orphans
    rm -rf "$dir"
    mkdir -p "$dir"
    shm=
    if [ -d /dev/shm ] && [ -w /dev/shm ] && shm=$(mktemp -d /dev/shm/quarn-testserver.XXXXXX 2>/dev/null); then
        ln -s "$shm" "$dir/data"
        datadir=$shm/data
        tmpdir=$shm/tmp
    else
        datadir=$dir/data/data
        tmpdir=$dir/data/tmp
    fi
    mkdir -p "$datadir" "$tmpdir"
    userarg=()
    [ "$(id -u)" -eq 0 ] && userarg=(--user=root)
    "$(find_tool mariadb-install-db)" --no-defaults --datadir="$datadir" "${userarg[@]}" \
        --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve --force >"$dir/install.log" 2>&1
    # A port the caller was given (QUARN_PORT), else a free one.
    port=${QUARN_PORT:-$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null \
        || shuf -i 20000-60000 -n 1)}
    "$(find_tool mariadbd)" --no-defaults "${userarg[@]}" --datadir="$datadir" --port="$port" \
        --bind-address=127.0.0.1 --socket="$dir/mysqld.sock" --pid-file="$dir/mariadbd.pid" --tmpdir="$tmpdir" \
        --skip-name-resolve --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
        --innodb-buffer-pool-size=64M --innodb-flush-log-at-trx-commit=2 --max-connections=500 \
        --log-error="$dir/error.log" >/dev/null 2>&1 &
    for _ in $(seq 1 300); do
        if "$(find_tool mariadb-admin)" --no-defaults --protocol=socket --socket="$dir/mysqld.sock" -uroot ping \
            >/dev/null 2>&1; then
            echo "$port" >"$dir/port"
            # The owner is the process that runs this script (ctest), unless the caller names another.
            watch_owner "${QUARN_SERVER_OWNER:-$PPID}" "$(cat "$dir/mariadbd.pid")" "$shm"
            echo "test server up on port $port"
            exit 0
        fi
        sleep 0.1
    done
    echo "test server did not start" >&2
    cat "$dir/error.log" >&2 || true
    exit 1
    ;;
stop)
    stop_server
    remove_data
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
