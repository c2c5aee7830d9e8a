#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need; installs nothing when all
# are present. Safe to run again and again.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libsdl2-dev libx11-dev libxext-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick xfonts-base
  clang libclang-rt-14-dev
  libpng-dev
  man-db groff-base desktop-file-utils appstream-util
  dpkg-dev fakeroot lintian file
)
# The browser build (make web) and its tests: emscripten with the parser its optimizer needs,
# node for the headless replays and the browser test's driver, chromium for the page.
packages+=(emscripten node-acorn nodejs chromium)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "setup: installing ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# Package lists on a fresh machine are stale: refresh them first.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"
