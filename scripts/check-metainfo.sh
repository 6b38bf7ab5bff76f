#!/usr/bin/env bash
# Validates the app's AppStream metainfo as software centres' tools do, without the network:
# a metainfo file alone, or (--tree) an installed tree, where the validator also finds the
# desktop entry and icon the metainfo names. It fails for any error or warning; the pedantic
# remarks are shown but pass (the id's capital letter is the reverse-DNS form's own).
# Everything the validator says is shown.
#   usage: check-metainfo.sh METAINFO_FILE
#          check-metainfo.sh --tree ROOT     (ROOT/usr/share/metainfo/...)
set -euo pipefail
if [ "${1:-}" = --tree ]; then
    what="${2:?usage: check-metainfo.sh --tree ROOT}"
    command=(validate-tree)
else
    what="${1:?usage: check-metainfo.sh METAINFO_FILE}"
    command=(validate)
fi

status=0
report="$(appstreamcli "${command[@]}" --no-net --pedantic "$what" 2>&1)" || status=$?
printf '%s\n' "$report"

if ! grep -q 'Validation was successful\|Validation failed' <<<"$report"; then
    echo "check-metainfo: the validator gave no verdict on $what" >&2
    exit 1
fi
if [ "${command[0]}" = validate-tree ] && ! grep -q '\.metainfo\.xml$' <<<"$report"; then
    echo "check-metainfo: no metainfo found in $what" >&2
    exit 1
fi
if grep -q '^ *[EW]:' <<<"$report" || [ "$status" -ne 0 ]; then
    echo "check-metainfo: $what has errors or warnings (the validator's status: $status)" >&2
    exit 1
fi
