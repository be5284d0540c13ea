#!/bin/bash
# Fails on a chained QString::arg() in the program whose first value is text: the second arg() also
# replaces a place marker inside that value ("%2" in an order code or in a name a server sends). Text
# values go into one multi-argument arg() call; numbers may chain, they never hold a marker.
# Usage: chainedarg.sh SOURCE_DIR BUILD_DIR (the build dir holds compile_commands.json)
set -euo pipefail
src=$1
build=$2
query=$(command -v clang-query || true)
if [ -z "$query" ]; then
    echo "clang-query is missing (package clang-tools)" >&2
    exit 1
fi
# Only files whose text chains arg() calls are parsed; the compiler's types decide what is text.
mapfile -t files < <(python3 - "$src" <<'PY'
import os, re, sys
root = sys.argv[1]
folders = "kit db customers orders process inventory wizards formula design entry delivery print fax sales screen shell"
def chains(text):
    for m in re.finditer(r"\.arg\(", text):
        i, depth, quote = m.end(), 1, None
        while i < len(text) and depth:
            c = text[i]
            if quote:
                if c == "\\":
                    i += 1
                elif c == quote:
                    quote = None
            elif c in "\"'":
                quote = c
            elif c == "(":
                depth += 1
            elif c == ")":
                depth -= 1
            i += 1
        if re.match(r"\s*\.arg\(", text[i:]):
            return True
    return False
for folder in folders.split():
    for d, _, names in os.walk(os.path.join(root, folder)):
        for n in names:
            path = os.path.join(d, n)
            if n.endswith(".cpp") and chains(open(path, encoding="utf-8", errors="replace").read()):
                print(path)
PY
)
[ ${#files[@]} -eq 0 ] && exit 0
matcher='match cxxMemberCallExpr(
    callee(cxxMethodDecl(hasName("arg"), ofClass(hasName("QString")))),
    on(ignoringImplicit(cxxMemberCallExpr(
        callee(cxxMethodDecl(hasName("arg"), ofClass(hasName("QString")))),
        hasArgument(0, expr(unless(hasType(isInteger())), unless(hasType(realFloatingPointType()))))))))'
# The compiler's precompiled headers are not clang's: their headers are read as text instead.
db=$(mktemp -d)
trap 'rm -rf "$db"' EXIT
python3 - "$build/compile_commands.json" "$db/compile_commands.json" <<'PY'
import json, os, shlex, shutil, sys
entries = json.load(open(sys.argv[1]))
folder = os.path.dirname(sys.argv[2])
copies = {}
for e in entries:
    out = shlex.split(e["command"])
    kept = []
    i = 0
    while i < len(out):
        if out[i] == "-include" and i + 1 < len(out) and out[i + 1].endswith("cmake_pch.hxx"):
            # The same headers, read as text from a copy that has no compiled header beside it.
            copy = copies.setdefault(out[i + 1], os.path.join(folder, "pch%d.hxx" % len(copies)))
            shutil.copyfile(os.path.join(e["directory"], out[i + 1]), copy)
            kept += ["-include", copy]
            i += 2
            continue
        if out[i] in ("-Winvalid-pch", "-fpch-preprocess") or out[i] == "/usr/bin/ccache":
            i += 1
            continue
        kept.append(out[i])
        i += 1
    e["command"] = shlex.join(kept)
json.dump(entries, open(sys.argv[2], "w"))
PY
out=$(printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 4 "$query" -p "$db" -c "set output diag" \
    -c "$(echo "$matcher" | tr '\n' ' ')" 2>&1 || true)
if grep -q ': note: "root" binds here' <<<"$out"; then
    grep -A1 ': note: "root" binds here' <<<"$out" >&2
    exit 1
fi
# A file clang-query could not read is a failure, not a pass.
if grep -qE 'error:|Error while processing' <<<"$out"; then
    grep -E 'error:|Error while processing' <<<"$out" >&2
    exit 1
fi
echo "no chained arg() on a text value in ${#files[@]} files"
