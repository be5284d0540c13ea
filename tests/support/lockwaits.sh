#!/bin/bash
# Fails where a test looks for another connection's lock wait in the server's lock tables. The server keeps
# those tables as a cache that it renews only when no one read them for 0.1 s; with several test programs on
# one server reading them, a wait may never show and the test waits out its limit. The process list is read
# afresh: TestSupport::waitingStatement.
set -u
root=$1
if grep -rnI -i -E 'INNODB_(TRX|LOCKS|LOCK_WAITS)' "$root/tests" --include='*.cpp' --include='*.h'; then
    echo "a test reads the server's cached lock tables: use TestSupport::waitingStatement"
    exit 1
fi
exit 0
