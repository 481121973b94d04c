# The Flash player the program bundles comes from the npm registry, pinned by
# third_party/ruffle/package-lock.json. Installed when missing or stale; the
# build copies its runtime files beside the program.

qz_ensure_ruffle() {
  local dir="$QZ_ROOT/third_party/ruffle"
  if ! command -v npm >/dev/null 2>&1; then
    # A Node.js from elsewhere brings its own npm; only a bare machine needs Debian's.
    qz_ensure_packages nodejs npm
  fi
  if [ ! -f "$dir/node_modules/@ruffle-rs/ruffle/ruffle.js" ] ||
     [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    echo "Installing the Flash player (npm ci in third_party/ruffle)" >&2
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  fi
}
