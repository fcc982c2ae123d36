#!/usr/bin/env bash
# Sets the machine up, builds Vok with its tests and runs every test.
# Usage: scripts/test.sh [preset [cmake options...]]   (default: "default"; "asan" for the
# sanitizer build, "tsan" for the check's tests under ThreadSanitizer; the options go to the
# configure step, e.g. -DVOK_WERROR=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
shift || true
scripts/setup.sh
cmake --preset "$preset" "$@"
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)"
