#!/usr/bin/env bash
# Checks that scripts/setup.sh waits while another program holds the package manager's lock,
# saying so, and gives up after its time with one line naming the holder.
#
# The locks are real (fcntl locks, as apt and dpkg take them) but on a throwaway copy of the
# package manager's lock files: APT_CONFIG points apt-config, which setup.sh asks where the
# locks are, at a directory of this check's own, so that no real apt-get run waits for it, nor it
# for one. apt-get and debconf-set-selections are stand-ins on the PATH that write down how and
# when they were called; the set-up is given a package no machine has, so that it has something
# to install, and a JUCE cache of its own, so that it fetches nothing.
#   usage: check-setup-waits.sh   (as root, as CI runs it: set-up calls apt-get as root)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
skip=77
[ "$(id -u)" -eq 0 ] || { echo "check-setup-waits: skipped: set-up runs apt-get through sudo here, past the stand-ins"; exit "$skip"; }

work="$(mktemp -d)"
holder=''
cleanup() {
    [ -z "$holder" ] || kill "$holder" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    printf 'check-setup-waits: FAILED: %s\n' "$*" >&2
    failures=$((failures + 1))
}

mkdir -p "$work/dpkg" "$work/lists/partial" "$work/archives/partial" "$work/bin" "$work/cache/juce"
touch "$work/dpkg/status" "$work/dpkg/lock-frontend" "$work/dpkg/lock" "$work/lists/lock" "$work/archives/lock"
cat >"$work/apt.conf" <<EOF
Dir::State::status "$work/dpkg/status";
Dir::State::Lists "$work/lists/";
Dir::Cache::Archives "$work/archives/";
EOF
echo 'project(JUCE VERSION 8.0.0 LANGUAGES C CXX)' >"$work/cache/juce/CMakeLists.txt"

# The stand-ins: apt-get notes its arguments and whether the lock had been let go by then.
# Told to (the file busy-once), it fails once as apt-get does on a lock another program took in
# the moment after the set-up looked.
cat >"$work/bin/apt-get" <<EOF
#!/usr/bin/env bash
printf '%s released=%s\n' "\$*" "\$([ -e "$work/released" ] && echo yes || echo no)" >>"$work/apt-get.log"
if [ -e "$work/busy-once" ]; then
    rm -f "$work/busy-once"
    echo "E: Could not get lock $work/lists/lock. It is held by process 4242 (apt-get)" >&2
    echo "E: Unable to lock directory $work/lists/" >&2
    exit 100
fi
EOF
printf '#!/bin/sh\ncat >/dev/null\n' >"$work/bin/debconf-set-selections"
chmod +x "$work/bin/apt-get" "$work/bin/debconf-set-selections"

# Holds an fcntl lock on the file until killed; returns once the lock is held.
hold_lock() {
    rm -f "$work/locked" "$work/released"
    python3 -c '
import fcntl, sys, time
lock = open(sys.argv[1], "w")
fcntl.lockf(lock, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(3600)' "$1" "$work/locked" &
    holder=$!
    for _ in $(seq 100); do [ -e "$work/locked" ] && return 0; sleep 0.1; done
    echo "check-setup-waits: could not take the lock on $1" >&2
    exit 1
}

let_go() {
    touch "$work/released"
    kill "$holder"
    wait "$holder" 2>/dev/null || true
    holder=''
}

# Starts the set-up in the background, waiting up to the given seconds.
start_setup() {
    rm -f "$work/apt-get.log"
    APT_CONFIG="$work/apt.conf" PATH="$work/bin:$PATH" CORVANE_CACHE_DIR="$work/cache" \
        CORVANE_APT_LOCK_WAIT="$1" "$here/setup.sh" corvane-check-no-such-package \
        >"$work/out" 2>"$work/err" &
    setup=$!
}

# A lock held for a while, then let go: the set-up says it waits, and calls apt-get only after.
for lock in dpkg/lock-frontend lists/lock; do
    hold_lock "$work/$lock"
    held_by="process $holder (python3)"
    start_setup 60
    sleep 5
    kill -0 "$setup" 2>/dev/null || fail "$lock: the set-up did not wait for the lock"
    let_go
    status=0
    wait "$setup" || status=$?
    [ "$status" -eq 0 ] || fail "$lock: the set-up failed once the lock was let go ($status): $(cat "$work/err")"
    grep -qxF "setup: waiting for the package manager, in use by $held_by (up to 60 seconds)" "$work/out" ||
        fail "$lock: the set-up did not say it waits for $held_by: $(cat "$work/out")"
    [ "$(grep -c waiting "$work/out")" -eq 1 ] || fail "$lock: said more than once that it waits: $(cat "$work/out")"
    log="$(cat "$work/apt-get.log" 2>/dev/null || true)"
    grep -q '^-o DPkg::Lock::Timeout=[0-9]* update .*released=yes$' <<<"$log" ||
        fail "$lock: apt-get update was not called after the lock was let go: $log"
    grep -q '^-o DPkg::Lock::Timeout=[1-9][0-9]* install .*corvane-check-no-such-package released=yes$' <<<"$log" ||
        fail "$lock: apt-get install was not called after the lock was let go, with the time left to wait: $log"
    ! grep -q 'released=no' <<<"$log" || fail "$lock: apt-get was called while the lock was held: $log"
done

# A lock apt-get itself meets: the set-up says it waits, for the holder apt-get names, and
# tries again; apt-get's own words on the lock are not shown.
touch "$work/released" "$work/busy-once"
start_setup 60
status=0
wait "$setup" || status=$?
[ "$status" -eq 0 ] || fail "a lock apt-get met: the set-up failed ($status): $(cat "$work/err")"
grep -qxF "setup: waiting for the package manager, in use by process 4242 (apt-get) (up to 60 seconds)" "$work/out" ||
    fail "a lock apt-get met: the set-up did not say it waits: $(cat "$work/out")"
[ "$(grep -c ' update ' "$work/apt-get.log")" -eq 2 ] || fail "apt-get update was not tried again: $(cat "$work/apt-get.log")"
[ ! -s "$work/err" ] || fail "a lock apt-get met: apt-get's words were shown: $(cat "$work/err")"

# A lock that stays held: after its time the set-up ends, with one line that names the holder,
# and never calls apt-get. Each of the package manager's locks counts.
for lock in dpkg/lock-frontend dpkg/lock lists/lock archives/lock; do
    hold_lock "$work/$lock"
    held_by="process $holder (python3)"
    start_setup 2
    ended=0
    for _ in $(seq 150); do kill -0 "$setup" 2>/dev/null || { ended=1; break; }; sleep 0.1; done
    if [ "$ended" -eq 0 ]; then
        fail "$lock: the set-up still waits 15 s after its 2 s"
        kill "$setup"
    fi
    status=0
    wait "$setup" || status=$?
    let_go
    [ "$status" -ne 0 ] || fail "$lock: the set-up succeeded though the lock was never let go"
    expected="setup: error: the package manager is still in use by $held_by after 2 seconds; run this again once it has finished"
    [ "$(cat "$work/err")" = "$expected" ] || fail "$lock: not the one line expected on standard error: $(cat "$work/err")"
    [ ! -e "$work/apt-get.log" ] || fail "$lock: apt-get was called while the lock was held: $(cat "$work/apt-get.log")"
done

[ "$failures" -eq 0 ] || exit 1
echo "check-setup-waits: passed: the set-up waits for each of the package manager's locks, says so, and gives up with one line"
