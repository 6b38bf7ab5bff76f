#!/usr/bin/env bash
# Installs the Debian package as a user would (apt-get, so its dependencies come from the
# archive), checks that what it installed works from where it was installed, and removes it,
# leaving none of its files. It installs into this machine's own system, as root or through
# sudo, which is what CI machines are for: each is thrown away after its run. Because it removes
# what it installs, it refuses to run where Corvane is installed already or where any of the
# package's files exist. Whatever happens, it removes the package again before it ends.
#   usage: check-package.sh BUILD_DIR   (after make test and make package)
set -euo pipefail
build_dir="$(cd "${1:?usage: check-package.sh BUILD_DIR}" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

say() { printf 'check-package: %s\n' "$*"; }
fail() {
    printf 'check-package: FAILED: %s\n' "$*" >&2
    exit 1
}

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
apt_get() { "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q "$@"; }
# The build's own host tests, pointed at the installed bundles through the environment.
run_tests() { ctest --test-dir "$build_dir" --output-on-failure --timeout 180 -R "$1" >"$work/ctest.log" 2>&1 ||
    { cat "$work/ctest.log" >&2; return 1; }; grep 'tests passed' "$work/ctest.log"; }

packages=("$build_dir"/corvane_*_amd64.deb)
[ "${#packages[@]}" -eq 1 ] && [ -f "${packages[0]}" ] || fail "expected one package in $build_dir: run make package"
package="${packages[0]}"

# What the package holds, as absolute paths; directories end in a slash.
mapfile -t contents < <(dpkg-deb --fsys-tarfile "$package" | tar -t | sed -n 's:^\./\(.\):/\1:p')
printf '%s\n' "${contents[@]}" | grep -qx /usr/bin/corvane || fail "could not read the contents of $package"

# The desktop entry and the metainfo, each named after the app's one id.
the_one() {
    local found
    mapfile -t found < <(printf '%s\n' "${contents[@]}" | grep -x "$1")
    [ "${#found[@]}" -eq 1 ] || { printf 'check-package: FAILED: expected one %s in the package, found: %s\n' \
        "$2" "${found[*]:-none}" >&2; return 1; }
    printf '%s' "${found[0]}"
}
desktop_entry="$(the_one '/usr/share/applications/[^/]*\.desktop' 'desktop entry')"
metainfo="$(the_one '/usr/share/metainfo/[^/]*\.metainfo\.xml' metainfo)"
app_id="$(basename "$desktop_entry" .desktop)"
[ "$(basename "$metainfo")" = "$app_id.metainfo.xml" ] || fail "$metainfo is not named after the desktop entry $desktop_entry"

status="$(dpkg-query -W -f='${db:Status-Status}' corvane 2>/dev/null || true)"
[ -z "$status" ] || [ "$status" = not-installed ] || fail "corvane is installed on this machine already ($status)"
for path in "${contents[@]}"; do
    [[ "$path" == */ ]] || [ ! -e "$path" ] || fail "$path exists already; this check would remove it"
done

work="$(mktemp -d)"
installed=0
source "$here/xvfb.sh"
cleanup() {
    stop_xvfb
    if [ "$installed" -eq 1 ]; then
        say "removing the package after a failure"
        apt_get remove corvane >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

say "installing $(basename "$package")"
installed=1
apt_get install "$package" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get install"; }

start_xvfb
say "the installed VST3 through JUCE's VST3 hosting"
CORVANE_VST3_BUNDLE=/usr/lib/vst3/Corvane.vst3 run_tests '^HostedPlugin\.' || fail "the VST3 in /usr/lib/vst3"
stop_xvfb

say "the installed LV2 in our LV2 host, and as lv2ls lists it"
CORVANE_LV2_BUNDLE=/usr/lib/lv2/Corvane.lv2 run_tests '^Lv2Host\.' || fail "the LV2 in /usr/lib/lv2"
# Each program's whole output is taken before it is searched: grep -q stops reading at the first
# match, and a program still writing then dies of SIGPIPE, which pipefail counts as a failure.
lv2_list="$(LV2_PATH=/usr/lib/lv2 lv2ls)" || fail "lv2ls"
grep -qx 'urn:corvane:corvane' <<<"$lv2_list" || fail "lv2ls does not list urn:corvane:corvane"

say "corvane-analyze from the PATH, and its manual page"
[ "$(env -i PATH=/usr/local/bin:/usr/bin:/bin sh -c 'command -v corvane-analyze')" = /usr/bin/corvane-analyze ] ||
    fail "corvane-analyze is not /usr/bin/corvane-analyze on the PATH"
help="$(env -i PATH=/usr/local/bin:/usr/bin:/bin corvane-analyze --help)" && grep -q 'corvane-analyze' <<<"$help" ||
    fail "corvane-analyze --help"
if command -v man >/dev/null; then
    [ "$(man -w corvane-analyze)" = /usr/share/man/man1/corvane-analyze.1.gz ] || fail "man does not find corvane-analyze(1)"
fi

say "the standalone app as /usr/bin/corvane, its review of a take, and its desktop entry"
"$here/screenshot.sh" /usr/bin/corvane "$work/corvane.png" "$work/review.png" ||
    fail "/usr/bin/corvane did not show its window, or the review of a staged take"
"$here/check-desktop-entry.sh" "$desktop_entry" || fail "the installed desktop entry"

say "the AppStream metainfo, with the desktop entry and icon it names, and the package's release"
# Validated in the package's own tree, so that nothing else installed on this machine counts.
mkdir "$work/tree"
dpkg-deb -x "$package" "$work/tree"
"$here/check-metainfo.sh" --tree "$work/tree" >"$work/metainfo.log" 2>&1 ||
    { cat "$work/metainfo.log" >&2; fail "the package's metainfo"; }
[ -f "$metainfo" ] || fail "$metainfo is not installed"
version="$(dpkg-query -W -f='${Version}' corvane)"
zcat /usr/share/doc/corvane/changelog.gz >"$work/changelog"
released="$(date -u -d "@$(dpkg-parsechangelog -l "$work/changelog" -S Timestamp)" +%F)"
grep -q "<release version=\"$version\" date=\"$released\"/>" "$metainfo" ||
    fail "$metainfo does not give the release $version of $released"

say "removing the package"
apt_get remove corvane >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get remove"; }
installed=0

# A file of the package must be gone; a directory may stay only if another package owns it or
# something else is in it.
left=()
for path in "${contents[@]}"; do
    if [[ "$path" != */ ]]; then
        [ ! -e "$path" ] || left+=("$path")
    elif [ -d "$path" ] && [ -z "$(ls -A "$path")" ] && ! dpkg-query -S "${path%/}" >/dev/null 2>&1; then
        left+=("$path")
    fi
done
[ "${#left[@]}" -eq 0 ] || fail "apt-get remove left behind: ${left[*]}"
say "passed: installed with its dependencies, the VST3, LV2, app (and its review of a take) and tool work, its desktop entry and metainfo are valid, and removing it left nothing"
