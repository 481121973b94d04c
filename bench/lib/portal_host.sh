# The one host a build's game page and update files come from, which the
# Flash benchmarks serve on their private loopback; fails for a build that
# has two. Usage: host=$(qz_portal_host BUILD_DIR)
qz_portal_host() {
  local host portal
  host=$(sed -n 's/^QZ_UPDATE_SERVER_HOST:STRING=//p' "$1/CMakeCache.txt")
  portal=$(sed -n 's/^QZ_GAME_PORTAL_HOST:STRING=//p' "$1/CMakeCache.txt")
  if [ "$host" != "$portal" ]; then
    echo "The benchmark serves the update files and the game page from one host; this build has two." >&2
    return 1
  fi
  echo "$host"
}
