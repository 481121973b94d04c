# A test that fails may get one second try, and every test that needed it is
# named at the end of the run: a race that fails half the time must not pass
# unseen. ctest runs once; the tests that failed and may try again (those
# with the given label, or any) then run once more on their own.

# The window tests: the only ones that may get a second try. A test that
# needs another (a fixture) as its first step carries the label too, so that
# the pair is tried again together.
QZ_WINDOW_TEST_LABEL=gui

# The run's second tries, one "TREE: TEST" a line.
QZ_SECOND_TRIES=${QZ_SECOND_TRIES:-$(mktemp /tmp/qz-second-tries-XXXXXX)}

qz_ctest_with_second_try() {  # BUILD_DIR LABEL|"" [ctest arguments...]
  local build=$1 label=$2; shift 2
  (cd "$build" && ctest "$@") && return 0
  local failed_log=$build/Testing/Temporary/LastTestsFailed.log
  [ -s "$failed_log" ] || return 1
  local -a failed retry=()
  local -A may_retry=()
  local name status=0
  mapfile -t failed < <(cut -d: -f2- "$failed_log")
  if [ -n "$label" ]; then
    while IFS= read -r name; do may_retry[$name]=1; done < <(qz_tests_labelled "$build" "$label")
  fi
  for name in "${failed[@]}"; do
    if [ -z "$label" ] || [ -n "${may_retry[$name]:-}" ]; then
      retry+=("$name")
    else
      echo "=== $name failed and gets no second try (not labelled $label)" >&2
      status=1
    fi
  done
  [ ${#retry[@]} -gt 0 ] || return 1
  echo "=== second try: ${retry[*]}" >&2
  local pattern
  pattern=$(printf '%s\n' "${retry[@]}" | sed 's/[][\.*^$+?(){}|]/\\&/g' | paste -sd'|')
  (cd "$build" && ctest "$@" -R "^($pattern)\$") || status=1
  for name in "${retry[@]}"; do echo "$(basename "$build"): $name"; done >>"$QZ_SECOND_TRIES"
  return $status
}

qz_tests_labelled() {  # BUILD_DIR LABEL: the names of the tests that carry LABEL
  (cd "$1" && ctest -N -L "^$2\$") | sed -n 's/^ *Test *#[0-9]*: //p'
}

qz_report_second_tries() {
  if [ -s "$QZ_SECOND_TRIES" ]; then
    echo "Tests that failed once and were run a second time:"
    sed 's/^/  /' "$QZ_SECOND_TRIES"
  else
    echo "No test needed a second try."
  fi
  rm -f "$QZ_SECOND_TRIES"
}
