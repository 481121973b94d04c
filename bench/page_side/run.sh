#!/usr/bin/env bash
# The Flash first frame side by side: the Windows program's page side in
# Chromium against a bare Chromium page with the same player, and the Linux
# program against a bare WebKitGTK window with the same player.
# Usage: bench/page_side/run.sh [LINUX_BUILD] [WINDOWS_BUILD] [RUNS]
# The Windows program's requests of its engine come from the Windows tree's
# test windows.chromium.ask (run it first).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
windows=${2:-$root/build-windows}
runs=${3:-5}
ninja -C "$build" qingzhuan qz_site qz_player_answer bench_pixel_watch bench_bare_window >/dev/null
ask="$windows/tests/windows/chromium/ask.json"
if [ -f "$ask" ]; then
  config=$(mktemp /tmp/qz-page-side-bench-XXXXXX.json)
  trap 'rm -f "$config"' EXIT
  python3 - "$ask" "$build" > "$config" <<'PY'
import json, sys
ask, build = sys.argv[1], sys.argv[2]
print(json.dumps({"ask": json.load(open(ask, encoding="utf-8")), "chromium": "/usr/bin/chromium",
                  "player_answer": f"{build}/tools/qz_player_answer", "player_folder": f"{build}/app/ruffle",
                  "site": f"{build}/site"}))
PY
  (cd "$root/bench/page_side" && node chromium_first_frame.js "$config" "$runs")
else
  echo "No $ask: the Chromium figures need the Windows tree's windows.chromium.ask test run first." >&2
fi
host=$(sed -n 's/^QZ_GAME_PORTAL_HOST:STRING=//p' "$build/CMakeCache.txt")
env QZ_HOST="$host" "$root/tests/support/isolated" python3 "$root/bench/page_side/linux_first_frame.py" "$build" "$runs"
