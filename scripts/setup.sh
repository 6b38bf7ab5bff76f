#!/usr/bin/env bash
# Installs everything Corvane needs on a Debian 12 machine. Idempotent and quiet when all
# is present, so every make target can run it first.
#
#  1. Debian packages: JUCE's Linux dependencies, FFTW, the test and benchmark libraries, ccache,
#     and what the headless tests need (Xvfb, Mesa's software OpenGL, a JACK server, XTEST);
#     clang with its fuzzer runtime for make fuzz, Python for the fuzzers' seed script;
#     for make package and its checks: help2man (the tool's manual page), lintian,
#     desktop-file-utils, appstream (the metainfo's validator), and the LV2 hosts and
#     validator (lilv, jalv, lv2_validate).
#     While another program uses the package manager (an apt-get in another terminal, an
#     update running in the background), set-up says so and waits for it, up to
#     CORVANE_APT_LOCK_WAIT seconds (600 by default), then stops with one line naming it.
#  2. JUCE 8 sources. Debian 12 only ships JUCE 7, so the next release's source package
#     is fetched with `apt-get source` through a private apt configuration that lives in
#     our cache directory. The archive address is taken from this machine's own Debian
#     entry, and the system's apt configuration is never touched.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cache_dir="$("$here/cache-dir.sh")"
juce_link="$cache_dir/juce"
juce_suite=trixie
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

packages=(
    build-essential cmake make ninja-build pkg-config ccache dpkg-dev
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libgl-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
    libxcomposite-dev libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libogg-dev
    libgtest-dev libgmock-dev libbenchmark-dev libhwy-dev libaubio-dev libcli11-dev libfftw3-dev
    xvfb xauth libgl1-mesa-dri jackd2 libxtst-dev
    clang libclang-rt-14-dev python3
    sox libsox-fmt-mp3
    help2man lintian desktop-file-utils appstream
    liblilv-dev lilv-utils lv2-dev sordi jalv
)
# Packages named on the command line are installed too: a benchmark's peers and tools that
# make test does not need.
packages+=("$@")

say() { printf 'setup: %s\n' "$*"; }
fail() { printf 'setup: error: %s\n' "$*" >&2; exit 1; }

lock_wait_seconds="${CORVANE_APT_LOCK_WAIT:-600}"
[[ "$lock_wait_seconds" =~ ^[0-9]+$ ]] || fail "CORVANE_APT_LOCK_WAIT must be a whole number of seconds"
lock_poll_seconds=2

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        fail "need root (or sudo) to run: $*"
    fi
}

# The package manager's lock files, where this machine's apt configuration (APT_CONFIG too)
# puts them: dpkg's two beside its status file, and those of apt's lists and its archives.
package_manager_locks() {
    local status='' lists='' archives=''
    eval "$(apt-config shell status Dir::State::status/f lists Dir::State::Lists/d archives Dir::Cache::Archives/d)"
    [ -z "$status" ] || printf '%s\n' "$(dirname "$status")/lock-frontend" "$(dirname "$status")/lock"
    [ -z "$lists" ] || printf '%s\n' "${lists%/}/lock"
    [ -z "$archives" ] || printf '%s\n' "${archives%/}/lock"
}

# Who holds one of the package manager's locks, as "process PID (NAME)"; nothing when none is
# held. Read from the kernel's table of locks (/proc/locks, open to every user), which names
# each lock's file by its device and inode, so that no lock is taken to find out.
package_manager_holder() {
    local file major minor inode pid name
    while IFS= read -r file; do
        [ -e "$file" ] || continue
        read -r major minor inode < <(stat -L -c '%Hd %Ld %i' "$file") || continue
        pid="$(awk -v id="$(printf '%02x:%02x:%s' "$major" "$minor" "$inode")" \
            '$2 != "->" && $6 == id { print $5; exit }' /proc/locks)"
        if [ -n "$pid" ]; then
            name="$(cat "/proc/$pid/comm" 2>/dev/null || echo unknown)"
            printf 'process %s (%s)' "$pid" "$name"
            return 0
        fi
    done < <(package_manager_locks)
}

# The moment (in $SECONDS) set-up stops waiting for the package manager: one wait for the whole
# run, however many times apt-get is called.
lock_deadline=''

gave_up_waiting() {
    fail "the package manager is still in use${1:+ by $1} after $lock_wait_seconds seconds; run this again once it has finished"
}

# Says, the first time only, that set-up waits for the package manager.
say_waiting() {
    [ -n "${said_waiting:-}" ] && return 0
    say "waiting for the package manager, in use${1:+ by $1} (up to $lock_wait_seconds seconds)"
    said_waiting=1
}

# Waits while another program holds the package manager, until the deadline.
wait_for_package_manager() {
    local holder
    while holder="$(package_manager_holder)" && [ -n "$holder" ]; do
        [ "$SECONDS" -lt "$lock_deadline" ] || gave_up_waiting "$holder"
        say_waiting "$holder"
        sleep "$lock_poll_seconds"
    done
}

# apt-get as root, once no other program holds the package manager. apt-get install itself
# waits for dpkg's lock for the time that is left (DPkg::Lock::Timeout), should another program
# take it in the moment between; apt-get update does not, so a lock it meets sends it back to
# waiting.
apt_get() {
    local errors status holder
    [ -n "$lock_deadline" ] || lock_deadline=$((SECONDS + lock_wait_seconds))
    while :; do
        wait_for_package_manager
        errors="$(mktemp)"
        status=0
        as_root env DEBIAN_FRONTEND=noninteractive apt-get \
            -o DPkg::Lock::Timeout="$((lock_deadline > SECONDS ? lock_deadline - SECONDS : 0))" "$@" \
            2>"$errors" || status=$?
        if [ "$status" -eq 0 ] || ! grep -q 'Could not get lock\|Unable to acquire the dpkg frontend lock' "$errors"; then
            cat "$errors" >&2
            rm -f "$errors"
            return "$status"
        fi
        holder="$(sed -n 's/.*It is held by \(process [0-9]* ([^)]*)\).*/\1/p' "$errors" | head -n 1)"
        rm -f "$errors"
        [ "$SECONDS" -lt "$lock_deadline" ] || gave_up_waiting "$holder"
        say_waiting "$holder"
        sleep "$lock_poll_seconds"
    done
}

missing_packages() {
    local installed
    installed="$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null |
        awk '$2 == "installed" { print $1 }' || true)"
    printf '%s\n' "${packages[@]}" | grep -vxF -f <(printf '%s\n' "$installed") || true
}

install_packages() {
    local missing
    mapfile -t missing < <(missing_packages)
    [ "${#missing[@]}" -eq 0 ] && return 0
    say "installing Debian packages: ${missing[*]}"
    apt_get update -qq
    # jackd2 asks whether to enable realtime scheduling; the answer does not matter here.
    echo "jackd2 jackd/tweak_rt_limits boolean false" | as_root debconf-set-selections
    apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The URI of the machine's main Debian archive, from either source format in /etc/apt.
debian_archive_uri() {
    local files=() f
    [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
    for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && files+=("$f")
    done
    [ "${#files[@]}" -gt 0 ] || return 1
    awk '
        /^[[:space:]]*#/ { next }
        /^URIs:/ { for (i = 2; i <= NF; i++) print $i; next }
        $1 == "deb" || $1 == "deb-src" {
            i = 2
            if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
            print $i
        }
    ' "${files[@]}" | sed 's:/*$::' | grep -E '/debian$' | head -n 1
}

juce_major_version() {
    sed -n 's/^project(JUCE VERSION \([0-9]*\)\..*/\1/p' "$1/CMakeLists.txt" 2>/dev/null | head -n 1
}

fetch_juce() {
    local uri apt_dir work opts unpacked major
    uri="$(debian_archive_uri)" || true
    [ -n "$uri" ] || fail "no Debian archive entry found in /etc/apt to fetch JUCE from"
    [ -f "$keyring" ] || fail "the Debian archive keyring $keyring is missing"

    say "fetching JUCE sources (Debian $juce_suite) into $cache_dir"
    apt_dir="$cache_dir/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" \
        "$apt_dir/preferences.d"
    printf 'deb-src [signed-by=%s] %s %s main\n' "$keyring" "$uri" "$juce_suite" >"$apt_dir/sources.list"
    opts=(
        -o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
        -o "Dir::Etc::PreferencesParts=$apt_dir/preferences.d"
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir/cache"
        -o "APT::Sandbox::User=root"
    )
    apt-get "${opts[@]}" -qq update || fail "could not read the $juce_suite source index from $uri"

    work="$(mktemp -d "$cache_dir/juce-fetch.XXXXXX")"
    if ! (cd "$work" && apt-get "${opts[@]}" -qq source juce >"$work/log" 2>&1); then
        cat "$work/log" >&2
        rm -rf "$work"
        fail "apt-get source juce failed"
    fi
    unpacked="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'juce-*' | head -n 1)"
    major="$(juce_major_version "$unpacked")"
    if [ "$major" != 8 ]; then
        rm -rf "$work"
        fail "the juce source package is JUCE version '${major:-unknown}', Corvane needs JUCE 8"
    fi
    rm -rf "$cache_dir/$(basename "$unpacked")"
    mv "$unpacked" "$cache_dir/"
    ln -sfn "$(basename "$unpacked")" "$juce_link"
    rm -rf "$work"
    say "JUCE $(basename "$unpacked") ready in $juce_link"
}

install_packages

mkdir -p "$cache_dir"
if [ "$(juce_major_version "$juce_link")" != 8 ]; then
    fetch_juce
fi
