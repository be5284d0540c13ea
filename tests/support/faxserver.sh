#!/bin/bash
# A private office fax server for the tests: the queue manager and the client protocol server of Debian's fax
# server package on a spool folder of its own, listening on 127.0.0.1 on a free port written to DIR/port.
# The package installs without any configuration; this writes the least the two daemons need: the set-up
# cache, an empty server configuration, the client access list (one account with a password) and one modem
# as a line served by the modem program shows it (its configuration, status file and FIFO). No modem is
# needed: jobs stay queued.
#   faxserver.sh start DIR | stop DIR
# Where the server cannot run (not root: the daemons run as the fax user), DIR/unavailable says why.
set -u
cmd=$1
dir=$2
user=quarnfax
password=faxpass

# The daemons run in sessions of their own, so that a stop ends this server's processes (the protocol server
# forks one per client) and no other: every checkout mounts its build folder at the same path, so a match by
# command line would end the servers of other test runs on the machine too.
stop() {
    for f in "$dir"/faxq.pid "$dir"/hfaxd.pid; do
        [ -f "$f" ] || continue
        pid=$(cat "$f")
        kill -- -"$pid" 2>/dev/null
        for _ in $(seq 50); do kill -0 -- -"$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 -- -"$pid" 2>/dev/null
        rm -f "$f"
    done
    return 0
}

# Whether the protocol server of this pid listens on 127.0.0.1:PORT itself (0), nothing does yet (1), or another
# program does (2): the port is free when chosen, but another program may take it before the server binds it (the
# server then waits to bind it again), and a connection to it would find that program instead.
listening() {
    local pid=$1 port=$2 inode
    inode=$(awk -v local="$(printf '0100007F:%04X' "$port")" '$2 == local && $4 == "0A" { print $10 }' /proc/net/tcp)
    [ -n "$inode" ] || return 1
    ls -l /proc/"$pid"/fd 2>/dev/null | grep -q "socket:\\[$inode\\]" && return 0
    return 2
}

case "$cmd" in
start)
    stop
    rm -rf "$dir"
    mkdir -p "$dir"
    if [ "$(id -u)" -ne 0 ]; then
        echo "the fax server's daemons run as the fax user and must be started as root" >"$dir/unavailable"
        echo "fax server not started: not root"
        exit 0
    fi
    if [ ! -x /usr/sbin/faxq ] || [ ! -x /usr/sbin/hfaxd ]; then
        echo "the fax server package is not installed" >"$dir/unavailable"
        echo "fax server not started: package missing"
        exit 0
    fi
    faxuser=$(stat -c %U /var/spool/hylafax 2>/dev/null || echo uucp)
    spool=$dir/spool
    mkdir -p "$spool"
    for d in archive client config dev docq doneq etc info log pollq recvq sendq status tmp; do mkdir -p "$spool/$d"; done
    ln -s /var/spool/hylafax/bin "$spool/bin"
    mkfifo "$spool/FIFO"
    # The server's document preparation runs scripts that read the tools' paths from the set-up cache.
    cp /etc/hylafax/setup.cache "$spool/etc/setup.cache" 2>/dev/null || : >"$spool/etc/setup.cache"
    printf 'LogFacility: daemon\nRecvFileMode: 0644\n' >"$spool/etc/config"
    hash=$(perl -e 'print crypt($ARGV[0], "\$6\$" . join("", map { ("a".."z")[rand 26] } 1..12) . "\$")' "$password")
    printf '^%s@127\\.0\\.0\\.1$:%s:%s\n' "$user" "$(id -u "$faxuser")" "$hash" >"$spool/etc/hosts.hfaxd"
    : >"$spool/etc/config.ttyS0"
    mkfifo "$spool/FIFO.ttyS0"
    echo "Running and idle" >"$spool/status/ttyS0"
    chmod 600 "$spool/etc/hosts.hfaxd" "$spool/FIFO"
    chown -R "$faxuser:" "$spool"
    setsid /usr/sbin/faxq -q "$spool" -D >"$dir/faxq.log" 2>&1 &
    echo $! >"$dir/faxq.pid"
    # A port taken by another program before the server bound it is given up for another one.
    for _ in $(seq 5); do
        port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' \
            2>/dev/null || shuf -i 20000-60000 -n 1)
        # The spool folder comes last: test scripts that still end servers by the command line's
        # "hfaxd -q FOLDER" then miss this one, whose folder has the same path in every checkout.
        setsid /usr/sbin/hfaxd -l 127.0.0.1 -i "$port" -d -q "$spool" >"$dir/hfaxd.log" 2>&1 &
        pid=$!
        echo $pid >"$dir/hfaxd.pid"
        # A loaded machine may take long to start it; its binding is a matter of a moment once it runs.
        for _ in $(seq 600); do
            kill -0 "$pid" 2>/dev/null || break
            listening "$pid" "$port"
            state=$?
            [ $state -eq 2 ] && break
            if [ $state -eq 0 ]; then
                echo "$port" >"$dir/port"
                echo "$user" >"$dir/user"
                echo "$password" >"$dir/password"
                chmod 600 "$dir/password"
                echo "fax server up on port $port"
                exit 0
            fi
            sleep 0.1
        done
        echo "the fax server did not listen on port $port" >&2
        kill -- -"$pid" 2>/dev/null
        kill -9 -- -"$pid" 2>/dev/null
        rm -f "$dir/hfaxd.pid"
    done
    echo "fax server did not start" >&2
    cat "$dir"/*.log >&2
    stop
    exit 1
    ;;
stop)
    stop
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
