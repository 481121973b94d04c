# The suite's sanitized run: the tree built with AddressSanitizer and
# UndefinedBehaviorSanitizer (-DQZ_SANITIZE=ON, which never recovers from a
# report), LeakSanitizer at the end of every test process. A report ends its
# process with status 1. AddressSanitizer's and LeakSanitizer's reports are
# also written to a folder of their own, so that one from a process whose test
# does not look at its exit status (a program a window test starts and
# closes) still fails the run.

qz_sanitizer_options() {  # REPORT_DIR: prints the variables, one per line
  local reports=$1
  echo "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:fast_unwind_on_malloc=0:malloc_context_size=40:log_path=$reports/asan"
  echo "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
  # Suppressions name only system libraries that never call back into ours.
  echo "LSAN_OPTIONS=suppressions=$reports/lsan.supp:print_suppressions=0"
}

qz_run_sanitized() {  # BUILD_DIR [ctest arguments...]: a failed window test (label gui) gets a second try
  local build=$1; shift
  local reports status=0
  reports=$(mktemp -d /tmp/qz-sanitizer-XXXXXX)
  # The window tests run the program as an ordinary user, which must read the
  # suppressions and write its reports here, wherever the sources are.
  chmod 1777 "$reports"
  install -m 0644 "$QZ_ROOT/scripts/lib/lsan.supp" "$reports/lsan.supp"
  local -a options
  mapfile -t options < <(qz_sanitizer_options "$reports")
  (export "${options[@]}" && qz_ctest_with_second_try "$build" "$QZ_WINDOW_TEST_LABEL" --output-on-failure -j2 --timeout 600 "$@") || status=1
  # A file holding only LeakSanitizer's table of suppressions used is no report.
  local report
  while IFS= read -r report; do
    echo "=== sanitizer report: $report" >&2
    head -80 "$report" >&2
    status=1
  done < <(grep -l -E 'ERROR: [A-Za-z]+Sanitizer|runtime error:' "$reports"/* 2>/dev/null || true)
  rm -rf "$reports"
  return $status
}
