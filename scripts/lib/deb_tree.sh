# What a Debian package records of its tree, made independent of the machine
# that builds it: dpkg-deb keeps every entry's mode (which would otherwise
# follow the builder's umask), and Installed-Size must not follow the file
# system's block size.

# qz_deb_fix_times TREE EPOCH: every entry's time is EPOCH. dpkg-deb only
# brings times after SOURCE_DATE_EPOCH down to it; a file older than the last
# commit (a source untouched since an old clone, an object from a reused build
# folder) would keep its own time.
qz_deb_fix_times() {
  local tree=$1 epoch=$2
  find "$tree" -exec touch --no-dereference --date="@$epoch" {} +
}

# qz_deb_fix_modes TREE: folders 0755; files 0755 when anyone may run them,
# else 0644. Links keep theirs (they have none of their own).
qz_deb_fix_modes() {
  local tree=$1
  find "$tree" -type d -exec chmod 0755 {} +
  find "$tree" -type f -perm /111 -exec chmod 0755 {} +
  find "$tree" -type f ! -perm /111 -exec chmod 0644 {} +
}

# qz_deb_installed_size TREE: Installed-Size in KiB as dpkg-gencontrol counts
# it: each file and link by its apparent size rounded up to a KiB (a file with
# several names once), every other entry one KiB; DEBIAN/ left out.
qz_deb_installed_size() {
  local tree=$1
  (
    cd "$tree"
    find . -path ./DEBIAN -prune -o \( -type f -o -type l \) -printf 'f %D:%i %n %s\n' -o -printf 'o\n'
  ) | awk '
    $1 == "o" { total += 1; next }
    $3 > 1 && seen[$2]++ { next }
    { total += int(($4 + 1023) / 1024) }
    END { print total + 0 }'
}
