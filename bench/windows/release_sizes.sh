#!/usr/bin/env bash
# The Windows releases' sizes: installer, portable zip, and the installed
# program under Wine; see release_sizes.py.
# Usage: bench/windows/release_sizes.sh [BUILD_DIR (build-windows)]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$root/build-windows}")
if ! out=$(cmake --build "$build" --target qingzhuan qz_kit 2>&1); then
  echo "$out" >&2
  exit 1
fi
exec "$root/tests/support/isolated" python3 "$root/bench/windows/release_sizes.py" "$build"
