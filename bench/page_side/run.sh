#!/usr/bin/env bash
# The Flash first frame side by side: the Windows program's page side in
# Chromium against a bare Chromium page with the same player.
# Usage: bench/page_side/run.sh [LINUX_BUILD] [WINDOWS_BUILD] [RUNS]
# The Windows program's requests of its engine come from the Windows tree's
# test windows.chromium.ask (run it first).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
windows=$(cd "${2:-$root/build-windows}" && pwd)
runs=${3:-5}
ninja -C "$build" qz_site qz_player_answer >/dev/null
ask="$windows/tests/windows/chromium/ask.json"
if [ ! -f "$ask" ]; then
  echo "No $ask: run the Windows tree's test windows.chromium.ask first." >&2
  exit 1
fi
config=$(mktemp /tmp/qz-page-side-bench-XXXXXX.json)
trap 'rm -f "$config"' EXIT
python3 - "$ask" "$build" > "$config" <<'PY'
import json, sys
ask, build = sys.argv[1], sys.argv[2]
print(json.dumps({"ask": json.load(open(ask, encoding="utf-8")), "chromium": "/usr/bin/chromium",
                  "player_answer": f"{build}/tools/qz_player_answer", "player_folder": f"{build}/app/ruffle",
                  "site": f"{build}/site"}))
PY
cd "$root/bench/page_side" && node chromium_first_frame.js "$config" "$runs"
