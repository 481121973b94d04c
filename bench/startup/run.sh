#!/usr/bin/env bash
# Start-up time and memory of the program against a bare WebKitGTK window.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
ninja -C "$build" qingzhuan bench_bare_window >/dev/null
exec "$root/tests/support/isolated" python3 "$root/bench/startup/run.py" "$build" "${2:-7}"
