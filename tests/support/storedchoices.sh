#!/bin/bash
# Fails where a combo box is set to the entry of a value by its index alone. A stored value its list lacks (typed
# in, or its entry removed since) then shows as nothing, and the form's next save writes nothing over it;
# ComboText::show shows the value itself.
set -u
root=$1
modules=(kit db customers orders process inventory wizards formula design entry delivery print fax sales screen shell)
bad=0
for m in "${modules[@]}"; do
    [ -d "$root/$m" ] || continue
    while IFS=: read -r file line text; do
        case "$file:$text" in
        # The entry just picked from the list the box was refilled with.
        */customers/customerform.cpp:*getCurrentName*) continue ;;
        */formula/orderformscript.cpp:*findText\(color*) continue ;;
        # A role no longer listed grants nothing: a user's form writes back only a role the list offers.
        */shell/userform.cpp:*findText\(user.role*) continue ;;
        # The font in use and this workstation's style and font size: lists of what exists, not stored choices.
        */formula/textedit.cpp:* | */shell/systemparamdlg.cpp:*) continue ;;
        esac
        echo "$file:$line: a value shown by its index alone, not through ComboText::show:$text"
        bad=1
    done < <(grep -nH -E 'setCurrentIndex\(.*findText\(' "$root/$m"/*.cpp 2>/dev/null)
done
exit $bad
