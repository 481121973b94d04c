#!/usr/bin/env bash
# A longer fuzzing run of every fuzz target of the project, two at a time
# (one per core), each from its seed corpus; prints executions and findings.
# Usage: tests/fuzz/long_run.sh [build-dir] [seconds per target, default 600]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-600}
ninja -C "$build" qz_fuzzers >/dev/null
ninja -C "$build" kit_reader_fuzzer >/dev/null 2>&1 || true

work=$build/tests/fuzz/long
mkdir -p "$work"
jobs=()
# name  fuzzer  seeds  [extra libFuzzer options]
targets=(
  "address|$build/tests/fuzz/targets/address_fuzzer|$root/tests/fuzz/corpus/address|"
  "request_headers|$build/tests/fuzz/targets/request_headers_fuzzer|$root/tests/fuzz/corpus/request_headers|"
  "player_path|$build/tests/fuzz/targets/player_path_fuzzer|$root/tests/fuzz/corpus/player_path|"
  "redirect|$build/tests/fuzz/targets/redirect_fuzzer|$root/tests/fuzz/corpus/redirect|"
  "shell_address|$build/tests/fuzz/targets/shell_address_fuzzer|$root/tests/fuzz/corpus/shell_address|"
  "reader|$build/tests/kit/reader_fuzzer|$root/tests/kit/corpus|-max_len=8192"
)
failed=0
run() {
  local name fuzzer seeds extra
  IFS='|' read -r name fuzzer seeds extra <<<"$1"
  if [ ! -x "$fuzzer" ]; then
    echo "fuzz $name: not built, skipped"
    return 0
  fi
  # shellcheck disable=SC2086
  "$root/tests/fuzz/run_fuzzer" "$fuzzer" "$seeds" "$work" "$seconds" $extra
}
for target in "${targets[@]}"; do
  run "$target" >"$work/${target%%|*}.summary" 2>&1 &
  jobs+=($!)
  if [ ${#jobs[@]} -ge "$(nproc)" ]; then
    wait "${jobs[0]}" || failed=1
    jobs=("${jobs[@]:1}")
  fi
done
for job in "${jobs[@]}"; do wait "$job" || failed=1; done
for target in "${targets[@]}"; do cat "$work/${target%%|*}.summary"; done
exit $failed
