# SHA256SUMS beside the releases, in the form `sha256sum -c` reads: one line
# for every release in the folder (.deb, zip, installer), whichever script
# wrote it, so the Linux and Windows releases share one list. The maker's
# release check zip lies in the same folder but is no release: players never
# get it, and the list never names it.

qz_write_checksums() {  # DIR
  local dir=$1
  (
    cd "$dir"
    shopt -s nullglob
    local found releases=()
    for found in *.deb *.zip *-setup.exe; do
      [[ $found == *-check.zip ]] || releases+=("$found")
    done
    : >SHA256SUMS.part
    if [ ${#releases[@]} -gt 0 ]; then
      printf '%s\n' "${releases[@]}" | LC_ALL=C sort | tr '\n' '\0' | xargs -0 sha256sum -- >SHA256SUMS.part
    fi
    mv SHA256SUMS.part SHA256SUMS
  )
  echo "Checksums: $dir/SHA256SUMS" >&2
}
