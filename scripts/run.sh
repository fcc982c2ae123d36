#!/usr/bin/env bash
# Sets the machine up, builds Vok and starts it on a bundled example table.
# Usage: scripts/run.sh [FILE]   (default: examples/resistors.vok)
set -euo pipefail
cd "$(dirname "$0")/.."
file=${1:-examples/resistors.vok}
scripts/setup.sh
cmake --preset default > /dev/null
cmake --build --preset default -j "$(nproc)" --target vok_host
exec build/default/bin/vok format "$file"
