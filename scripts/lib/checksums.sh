# SHA256SUMS beside the releases, in the form `sha256sum -c` reads: one line
# for every release in the folder (.deb, zip, installer), whichever script
# wrote it, so the Linux and Windows releases share one list.

qz_write_checksums() {  # DIR
  local dir=$1
  (
    cd "$dir"
    shopt -s nullglob
    local releases=(*.deb *.zip *-setup.exe)
    printf '%s\n' "${releases[@]}" | LC_ALL=C sort | tr '\n' '\0' | xargs -0 -r sha256sum -- >SHA256SUMS.part
    mv SHA256SUMS.part SHA256SUMS
  )
  echo "Checksums: $dir/SHA256SUMS" >&2
}
