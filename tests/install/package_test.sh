#!/bin/bash
# Makes the Debian package from the build tree with CPack, into a temporary
# folder, and checks it with package_contents.sh.
#
# usage: package_test.sh BUILD package_contents.sh
set -u
build=$1 check=$2
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed: no package is made (scripts/install-deps installs it)"
        exit 77
    fi
done
work=$(mktemp -d /tmp/voltaria-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack -G DEB"
    exit 1
fi
bash "$check" "$work"/voltaria_*.deb
