#!/usr/bin/env bash
# FetchWebText against curl on bodies of 1, 10 and 100 MB from a loopback
# server: wall time (hyperfine) and peak resident memory (/usr/bin/time -v).
# "layer" is the same transfer through the Windows Internet layer with the
# bytes dropped, as curl -o /dev/null drops them: the gap between it and
# "fetch" is the price of holding the body in memory.
# Usage: bench/fetch/run.sh [build-dir] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-10}
ninja -C "$build" bench_fetch bench_fetch_server >/dev/null
fetch=$build/bench/fetch/bench_fetch
server_program=$build/bench/fetch/bench_fetch_server

work=$(mktemp -d)
coproc SERVER { exec "$server_program"; }
server_pid=$SERVER_PID
trap 'kill "$server_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
read -r port <&"${SERVER[0]}"

peak_kib() {  # peak resident set of a command, KiB
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}'
}

for megabytes in 1 10 100; do
  url="http://127.0.0.1:$port/$((megabytes * 1000000))"
  got=$("$fetch" "$url")
  if [ "$got" != "$((megabytes * 1000000))" ]; then
    echo "bench_fetch read $got bytes of $url" >&2
    exit 1
  fi
  hyperfine -N --style none --warmup 3 --runs "$runs" --export-json "$work/$megabytes.json" \
    -n fetch "$fetch $url" -n layer "$fetch --layer $url" -n curl "curl -s -o /dev/null $url" >/dev/null 2>>"$work/hyperfine.log" ||
    { cat "$work/hyperfine.log" >&2; exit 1; }
  echo "$megabytes $(peak_kib "$fetch" "$url") $(peak_kib curl -s -o /dev/null "$url")" >>"$work/rss"
done

# bench/run_all reads the runs themselves (hyperfine's JSON) for its report.
if [ -n "${QZ_BENCH_EXPORT_DIR:-}" ]; then cp "$work"/*.json "$work/rss" "$QZ_BENCH_EXPORT_DIR/"; fi

python3 - "$work" <<'PY'
import json, sys, pathlib
work = pathlib.Path(sys.argv[1])
rss = {int(line.split()[0]): (int(line.split()[1]), int(line.split()[2]))
       for line in (work / "rss").read_text().split("\n") if line}
rows, fetch_means = [], {}
for mb in (1, 10, 100):
    results = {r["command"]: r for r in json.loads((work / f"{mb}.json").read_text())["results"]}
    fetch, layer, curl = results["fetch"], results["layer"], results["curl"]
    fetch_means[mb] = fetch["mean"]
    fetch_rss, curl_rss = rss[mb]
    rows.append((mb, fetch["mean"] * 1000, fetch["stddev"] * 1000, layer["mean"] * 1000, curl["mean"] * 1000,
                 fetch["mean"] / curl["mean"], layer["mean"] / curl["mean"], fetch_rss / 1024, curl_rss / 1024,
                 mb * 1e6 / 2**20 + 64))
print(f"{'body':>6} {'fetch ms':>9} {'±':>5} {'layer ms':>9} {'curl ms':>8} {'fetch/curl':>10} {'layer/curl':>10} "
      f"{'fetch RSS':>10} {'curl RSS':>9} {'RSS goal':>9}")
for mb, fm, fs, lm, cm, ratio, lratio, frss, crss, goal in rows:
    print(f"{mb:>4}MB {fm:>9.1f} {fs:>5.1f} {lm:>9.1f} {cm:>8.1f} {ratio:>10.2f} {lratio:>10.2f} "
          f"{frss:>7.1f}MiB {crss:>6.1f}MiB {goal:>6.1f}MiB")
print(f"linearity: 100 MB takes {fetch_means[100] / fetch_means[10]:.2f}x the time of 10 MB (goal <= 11)")
print("goals: fetch/curl <= 1.3; fetch RSS <= body + 64 MB")
PY
