#!/usr/bin/env bash
# Installs the Debian packages Tervalo needs to build, test and run.
# Idempotent: packages already present are left alone; apt runs only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libsqlite3-dev
  clang libclang-rt-14-dev
  xvfb xdotool libx11-dev poppler-utils xauth
  librsvg2-bin desktop-file-utils lintian file man-db
  samba smbnetfs fuse3 strace
  fonts-liberation2
  libcpp-httplib-dev libsodium-dev libssl-dev chromium nodejs
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# npm comes with Debian's nodejs as a package of its own; a nodejs from elsewhere may bring it.
if ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser tests' node packages, exactly as tests/web/package-lock.json pins them; installed
# again only when the lock file changed. No browser is downloaded: the tests drive Debian's chromium.
web_tests="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/web"
if ! cmp -s "$web_tests/package-lock.json" "$web_tests/node_modules/.package-lock.json.installed" 2>/dev/null; then
  echo "Installing the browser tests' node packages (tests/web/package-lock.json)"
  (cd "$web_tests" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts)
  cp "$web_tests/package-lock.json" "$web_tests/node_modules/.package-lock.json.installed"
fi
