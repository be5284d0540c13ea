#!/bin/bash
# Fails when a module includes a header of a module above it: the order below is the order of the build.
set -u
root=$1
order=(kit db customers orders process inventory wizards formula design entry delivery print fax sales screen shell)
declare -A rank owner
for i in "${!order[@]}"; do
    rank[${order[$i]}]=$i
    [ -d "$root/${order[$i]}" ] || continue
    for h in "$root/${order[$i]}"/*.h; do
        [ -e "$h" ] && owner[$(basename "$h")]=${order[$i]}
    done
done
bad=0
for m in "${order[@]}"; do
    [ -d "$root/$m" ] || continue
    while IFS=: read -r file line text; do
        # The included name without its folder, in the shell itself: a process per line is slow.
        header=${text#*\"}
        header=${header%%\"*}
        header=${header##*/}
        o=${owner[$header]:-}
        [ -n "$o" ] || continue
        if [ "${rank[$o]}" -gt "${rank[$m]}" ]; then
            echo "$file:$line: $m includes $header of $o, which lies above it"
            bad=1
        fi
    done < <(grep -nH -E '^[[:space:]]*#include[[:space:]]+"' "$root/$m"/*.h "$root/$m"/*.cpp 2>/dev/null)
done
exit $bad
