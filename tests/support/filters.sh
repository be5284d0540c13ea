#!/bin/bash
# Fails where a table model's filter is set outside XSqlTabelModel::refilter. A model holding rows reads
# them again by itself when its filter is set, so a select after setFilter reads the list twice; refilter
# reads once whether or not the model held rows.
set -u
root=$1
modules=(kit db customers orders process inventory wizards formula design entry delivery print fax sales screen shell)
bad=0
for m in "${modules[@]}"; do
    [ -d "$root/$m" ] || continue
    while IFS=: read -r file line text; do
        case "$file" in
        # The one road itself.
        */kit/xsqltabelmodel.cpp) continue ;;
        # A model emptied by setTable after a reconnection gets its filter back without reading.
        */db/connectionnotice.cpp) continue ;;
        esac
        echo "$file:$line: a filter set outside XSqlTabelModel::refilter:$text"
        bad=1
    done < <(grep -nH -E '(->|\.)setFilter\(' "$root/$m"/*.cpp "$root/$m"/*.h 2>/dev/null)
done
exit $bad
