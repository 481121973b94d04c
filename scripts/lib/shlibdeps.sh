# The package's library dependencies, as dpkg-shlibdeps finds them in its
# binaries. Its warnings and errors reach the caller's standard error; a
# failure, or a result that names no library, stops the package with a
# message rather than writing "Depends: , ...".

qz_library_depends() {  # WORK_DIR BINARY... : prints the Depends list
  local work=$1; shift
  local binaries=() found
  for binary in "$@"; do binaries+=("-e$binary"); done
  mkdir -p "$work/debian"
  printf 'Source: qingzhuan\n\nPackage: qingzhuan\nArchitecture: any\n' >"$work/debian/control"
  if ! found=$(cd "$work" && dpkg-shlibdeps -O "${binaries[@]}"); then
    echo "scripts/package: dpkg-shlibdeps failed (its messages are above); no package written." >&2
    return 1
  fi
  found=$(sed -n 's/^shlibs:Depends=//p' <<<"$found")
  if [ -z "$found" ]; then
    echo "scripts/package: dpkg-shlibdeps named no library for $*; no package written." >&2
    return 1
  fi
  echo "$found"
}
