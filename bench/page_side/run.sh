#!/usr/bin/env bash
# The Flash first frame side by side, in two halves: the Linux program against
# a bare WebKitGTK window, then the Windows program's page side in Chromium
# against a bare Chromium page; both bare pages start the same player.
# Usage: bench/page_side/run.sh [LINUX_BUILD] [WINDOWS_BUILD|-] [RUNS]
# With "-" for the Windows tree only the WebKitGTK half runs. The Windows
# program's requests of its engine come from the Windows tree's test
# windows.chromium.ask (run it first).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
windows=${2:-$root/build-windows}
runs=${3:-5}
. "$root/bench/lib/portal_host.sh"
ask=
if [ "$windows" != - ]; then
  ask="$(cd "$windows" && pwd)/tests/windows/chromium/ask.json"
  if [ ! -f "$ask" ]; then
    echo "No $ask: run the Windows tree's test windows.chromium.ask first." >&2
    exit 1
  fi
fi
ninja -C "$build" qingzhuan qz_site bench_pixel_watch qz_player_answer >/dev/null
host=$(qz_portal_host "$build")
env QZ_HOST="$host" "$root/tests/support/isolated" python3 "$root/bench/page_side/webkit_first_frame.py" "$build" "$runs"
[ -n "$ask" ] || exit 0
echo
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
