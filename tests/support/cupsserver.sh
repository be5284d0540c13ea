#!/bin/bash
# A private print server for the tests: Debian's print scheduler on a folder of its own, listening on a socket
# there (DIR/cups.sock), with one print queue, "Office_Laser", whose device is a file in DIR. A program that is
# given CUPS_SERVER=DIR/cups.sock sees that queue as the machine's printer. Nothing is ever printed on paper.
#   cupsserver.sh start DIR | stop DIR
# Where the scheduler cannot run, DIR/unavailable says why.
set -u
cmd=$1
dir=$2

stop() {
    [ -f "$dir/cupsd.pid" ] || return 0
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
    rm -f "$dir/cupsd.pid"
    return 0
}

case "$cmd" in
start)
    stop
    rm -rf "$dir"
    mkdir -p "$dir"
    if [ ! -x /usr/sbin/cupsd ]; then
        echo "the print scheduler package is not installed" >"$dir/unavailable"
        echo "print server not started: package missing"
        exit 0
    fi
    for d in etc etc/ppd spool spool/tmp cache state log; do mkdir -p "$dir/$d"; done
    chmod 1777 "$dir/spool/tmp"
    cat >"$dir/etc/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
CONF
    cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
FileDevice Yes
Sandboxing Relaxed
CONF
    cat >"$dir/etc/printers.conf" <<CONF
<DefaultPrinter Office_Laser>
Info Office laser
DeviceURI file://$dir/paper
State Idle
Accepting Yes
Shared No
</DefaultPrinter>
CONF
    : >"$dir/paper"
    /usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$dir/cupsd.pid"
    for _ in $(seq 100); do
        if CUPS_SERVER=$dir/cups.sock lpstat -p Office_Laser >/dev/null 2>&1; then
            echo "print server up on $dir/cups.sock"
            exit 0
        fi
        sleep 0.1
    done
    echo "the print scheduler did not start: $(cat "$dir"/log/* 2>/dev/null | tail -5)" >"$dir/unavailable"
    cat "$dir/unavailable"
    stop
    exit 0
    ;;
stop)
    stop
    ;;
esac
