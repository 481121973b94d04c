#!/usr/bin/env bash
# Flash figures: the demo game's first frame after page load, memory, and
# the cost of the player for pages without Flash. Usage: bench/flash/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
. "$root/bench/lib/portal_host.sh"
ninja -C "$build" qingzhuan qz_site bench_pixel_watch >/dev/null
if [ ! -f "$build/app/ruffle/ruffle.js" ]; then
  echo "No Flash player in $build/app/ruffle: run npm ci in third_party/ruffle, then build again." >&2
  exit 1
fi
host=$(qz_portal_host "$build")
exec env QZ_HOST="$host" "$root/tests/support/isolated" python3 "$root/bench/flash/run.py" "$build" "${2:-7}"
