# The driver of Debian's Chromium for the Windows page side's tests comes from
# the npm registry, pinned by tests/chromium/package-lock.json; it downloads
# no browser of its own. Installed when missing or stale.

qz_ensure_page_driver() {
  local dir="$QZ_ROOT/tests/chromium"
  command -v npm >/dev/null 2>&1 || qz_ensure_packages nodejs npm
  if [ ! -f "$dir/node_modules/playwright-core/package.json" ] ||
     [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    echo "Installing the page driver (npm ci in tests/chromium)" >&2
    (cd "$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  fi
}
