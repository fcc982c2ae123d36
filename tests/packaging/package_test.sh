#!/usr/bin/env bash
# Builds the Debian package of the build folder into a temporary folder and checks it.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1
source=$2
version=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || {
    cat "$out/cpack.log" >&2
    exit 1
}
"$source/scripts/check_package.sh" "$out/vok_${version}_"*.deb "$version"
