#!/usr/bin/env bash
# Makes the Debian package of a built tree with CPack (dependencies from dpkg-shlibdeps) and
# checks it with lintian, which must find no errors; its warnings and notes are shown.
#   usage: make-package.sh BUILD_DIR
set -euo pipefail
build_dir="${1:?usage: make-package.sh BUILD_DIR}"
cd "$build_dir"

# Only the package of this version is left, so the package check finds exactly one.
rm -f corvane_*.deb
if ! log="$(cpack -G DEB 2>&1)"; then
    echo "$log" >&2
    exit 1
fi
package="$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' <<<"$log")"
if [ ! -f "$package" ]; then
    echo "$log" >&2
    echo "CPack reported no package" >&2
    exit 1
fi

# lintian warns that it runs as root, which is how CI runs everything.
lintian --fail-on error --display-info "$package" 2> >(grep -v 'running with root privileges' >&2)
echo "made $package"
