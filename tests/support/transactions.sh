#!/bin/bash
# Fails when a transaction is begun outside the db layer's road: a raw begin of the connection's
# transaction outside db/ (inside an open transaction it would commit it), or a window that opens one
# itself instead of calling the record or logic that saves.
set -u
root=$1
modules=(kit customers orders process inventory wizards formula design entry delivery print fax sales screen shell)
bad=0
for m in "${modules[@]}"; do
    [ -d "$root/$m" ] || continue
    while IFS=: read -r file line _; do
        echo "$file:$line: a transaction begun outside the db layer's road"
        bad=1
    done < <(grep -nH -E '\.transaction\(\)' "$root/$m"/*.cpp 2>/dev/null)
    # Windows: the classes with a form of their own and the views, forms, dialogs and panels.
    for source in "$root/$m"/*.cpp; do
        name=$(basename "$source" .cpp)
        if [ -e "$root/$m/$name.ui" ] || [[ "$name" =~ (view|form|dlg|panel|road|window)$ ]]; then
            while IFS=: read -r file line _; do
                echo "$file:$line: a window opens a transaction"
                bad=1
            done < <(grep -nH -E 'TransactionGuard[[:space:]]+[a-z]|RetryingTransaction::run\(' "$source")
        fi
    done
done
exit $bad
