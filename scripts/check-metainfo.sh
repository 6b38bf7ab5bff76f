#!/usr/bin/env bash
# Validates the app's AppStream metainfo as software centres' tools do, without the network:
# a metainfo file alone, or (--tree) an installed tree, where the validator also finds the
# desktop entry and icon the metainfo names. The validator fails a file for warnings too; here
# it fails for an error, or for a warning other than the ones known and accepted (below).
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

# Accepted: the component id is "corvane", as the desktop entry and the package are named,
# rather than a reverse domain name, since Corvane has no domain of its own.
accepted_warnings=(cid-desktopapp-is-not-rdns)

report="$(appstreamcli "${command[@]}" --no-net --pedantic "$what" 2>&1 || true)"
printf '%s\n' "$report"

if ! grep -q 'Validation was successful\|Validation failed' <<<"$report"; then
    echo "check-metainfo: the validator gave no verdict on $what" >&2
    exit 1
fi
if [ "${command[0]}" = validate-tree ] && ! grep -q '\.metainfo\.xml$' <<<"$report"; then
    echo "check-metainfo: no metainfo found in $what" >&2
    exit 1
fi
if grep -q '^ *E:' <<<"$report"; then
    echo "check-metainfo: $what has errors" >&2
    exit 1
fi
accepted="$(IFS='|'; printf '%s' "${accepted_warnings[*]}")"
unexpected="$(grep '^ *W:' <<<"$report" | grep -v -E ":[0-9~]*: ($accepted)( |$)" || true)"
if [ -n "$unexpected" ]; then
    echo "check-metainfo: $what has warnings not accepted:" >&2
    printf '%s\n' "$unexpected" >&2
    exit 1
fi
