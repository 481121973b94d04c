#!/usr/bin/env bash
# The update check's two requests against a server that holds back every new
# connection by 50 ms, with the pool of kept-alive connections (the second
# request reuses the first one's connection) and without it (closed between
# the two): wall time per check, process start included (hyperfine), and the
# two requests alone as the driver times them.
# Usage: bench/fetch/update_check.sh [build-dir] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-10}
delay_ms=50
ninja -C "$build" bench_update_requests bench_update_server >/dev/null
requests=$build/bench/fetch/bench_update_requests

work=$(mktemp -d)
coproc SERVER { exec "$build/bench/fetch/bench_update_server" "$delay_ms"; }
server_pid=$SERVER_PID
trap 'kill "$server_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
read -r port <&"${SERVER[0]}"
host=127.0.0.1:$port

for mode in "" --no-pool; do
  "$requests" $mode "$host" >/dev/null || { echo "bench_update_requests $mode failed" >&2; exit 1; }
done
hyperfine -N --style none --warmup 3 --runs "$runs" --export-json "$work/update.json" \
  -n pool "$requests $host" -n "no pool" "$requests --no-pool $host" >/dev/null 2>"$work/hyperfine.log" ||
  { cat "$work/hyperfine.log" >&2; exit 1; }
for i in $(seq "$runs"); do
  echo "pool $("$requests" "$host" | cut -d' ' -f3)"
  echo "no_pool $("$requests" --no-pool "$host" | cut -d' ' -f3)"
done >"$work/update_inside"
if [ -n "${QZ_BENCH_EXPORT_DIR:-}" ]; then cp "$work/update.json" "$work/update_inside" "$QZ_BENCH_EXPORT_DIR/"; fi

python3 - "$work" "$delay_ms" <<'PY'
import json, pathlib, statistics, sys
work = pathlib.Path(sys.argv[1])
results = {r["command"]: r for r in json.loads((work / "update.json").read_text())["results"]}
inside = {"pool": [], "no pool": []}
for line in (work / "update_inside").read_text().splitlines():
    name, ms = line.rsplit(" ", 1)
    inside[name.replace("_", " ")].append(float(ms))
print(f"two update requests, every new connection held back {sys.argv[2]} ms")
print(f"{'':>8} {'process ms':>10} {'±':>5} {'min':>6} {'max':>6} {'requests ms':>12} {'min':>6}")
for name in ("pool", "no pool"):
    r = results[name]
    print(f"{name:>8} {statistics.median(r['times']) * 1000:>10.1f} {r['stddev'] * 1000:>5.1f} "
          f"{r['min'] * 1000:>6.1f} {r['max'] * 1000:>6.1f} {statistics.median(inside[name]):>12.1f} "
          f"{min(inside[name]):>6.1f}")
saved = statistics.median(inside["no pool"]) - statistics.median(inside["pool"])
print(f"medians; the pool saves {saved:.1f} ms of the two requests")
PY
