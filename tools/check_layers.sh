#!/usr/bin/env bash
# Fails when an include climbs: each folder of the editor may include only
# its own files and those of the floors below it (README, "How it is
# built"), and only platform/ includes Qt. tests/, bench/ and tools/ may
# reach any floor. Usage: tools/check_layers.sh [source-dir]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

grep -rnE --include='*.h' --include='*.cpp' --include='*.in' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' \
    app windows controls platform values link dsp device |
awk '
function floor_of(path) {
    if (path ~ /^platform\/(ui|io)\//) return substr(path, 1, 11)
    if (path ~ /^(app|windows|controls|values|link|dsp|device)\//) return substr(path, 1, index(path, "/") - 1)
    return ""
}
BEGIN {
    # folder: the floors its files may include (its own first).
    allowed["app"] = "app windows controls platform/ui values link dsp device platform/io"
    allowed["windows"] = "windows controls platform/ui values dsp device"
    allowed["controls"] = "controls platform/ui values dsp device"
    allowed["platform/ui"] = "platform/ui platform/io"
    allowed["values"] = "values dsp device"
    allowed["link"] = "link device platform/io"
    allowed["dsp"] = "dsp"
    allowed["device"] = "device"
    allowed["platform/io"] = "platform/io"
    bad = 0
}
{
    # file:line:text
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    line = rest; sub(/:.*/, "", line)
    text = substr(rest, length(line) + 2)
    from = floor_of(file)
    if (from == "") next
    if (text ~ /include[[:space:]]*<Q/ && from !~ /^platform\//) {
        printf "%s:%s: only platform/ includes Qt\n", file, line
        bad = 1
        next
    }
    if (!match(text, /"[^"]+"/)) next
    target = substr(text, RSTART + 1, RLENGTH - 2)
    to = floor_of(target)
    if (to == "") next
    if (index(" " allowed[from] " ", " " to " ") == 0) {
        printf "%s:%s: %s/ may not include %s/: %s\n", file, line, from, to, target
        bad = 1
    }
}
END { exit bad }
'
