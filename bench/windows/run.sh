#!/usr/bin/env bash
# Start-up, memory, update-check and size figures of the Windows program under
# Wine, beside a bare Win32 window; see run.py.
# Usage: bench/windows/run.sh [BUILD_DIR (build-windows)] [RUNS (5)]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$root/build-windows}")
if ! out=$(ninja -C "$build" qingzhuan qz_kit qz_bench_bare_window qz_bench_keep_desktop qz_bench_program_without_web_view webview2_standin 2>&1); then
  echo "$out" >&2
  exit 1
fi
exec "$root/tests/support/isolated" python3 "$root/bench/windows/run.py" "$build" "${2:-5}"
