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
  # The formatting check (make format-check, scripts/format-check.sh).
  clang-format
  # bench/cost.sh: the frame intervals from the X server's damage reports (bench/FrameWatch.cpp)
  libxdamage-dev
  # zolbarix-server (docs/server.md): HTTP, the two databases, the runs' digests; its tests start
  # a PostgreSQL cluster of their own (Debian's postgresql, run through runuser as nobody).
  libcpp-httplib-dev libsqlite3-dev libpq-dev libssl-dev postgresql
  # zolbarix --submit: libcurl's header (the game loads libcurl at its first request).
  libcurl4-openssl-dev
)
# The browser build (make web) and its tests: emscripten with the parser its optimizer needs,
# node for the headless replays and the browser test's driver, chromium for the page, python3
# for its server (scripts/web-serve.py).
packages+=(emscripten node-acorn nodejs chromium python3)

# The cross-machine checks (make test-cross, scripts/cross.sh) only: the ARM64 cross compiler,
# qemu-user to run what it builds, and the ARM64 libraries the headless player and the game's
# test suite link (Debian's multiarch: the arm64 architecture is added to dpkg first). Asked for
# with --cross.
cross_packages=(g++-aarch64-linux-gnu qemu-user libpng-dev:arm64 zlib1g-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64)
cross=0
if [[ ${1:-} == --cross ]]; then
  cross=1
  packages+=("${cross_packages[@]}")
fi

# The Windows build (make windows, make test-windows) only: the mingw-w64 cross compiler, zlib for
# Windows, wine to run what it builds, zip for the package. Asked for with --windows, which then
# also builds SDL2 and libpng for Windows from Debian's own sources (scripts/setup-windows.sh).
windows_packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine wine64 zip)
windows=0
if [[ ${1:-} == --windows ]]; then
  windows=1
  packages+=("${windows_packages[@]}")
fi
windows_libraries() {
  ((windows)) || return 0
  bash "$(dirname "$0")/setup-windows.sh" "${ZOLBARIX_WIN_BUILD:-$(dirname "$0")/../build-win}/deps"
}

# A name without an architecture means the machine's own (or an architecture-independent one):
# with a second architecture added, dpkg knows a library under both.
native=$(dpkg --print-architecture)
missing=()
for p in "${packages[@]}"; do
  arch="$native|all"
  [[ $p == *:* ]] && arch=${p##*:}
  dpkg-query -W -f='${Architecture} ${Status}\n' "$p" 2>/dev/null | grep -Eqx "($arch) install ok installed" ||
    missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  windows_libraries
  exit 0
fi

echo "setup: installing ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
if ((cross)) && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${as_root[@]}" dpkg --add-architecture arm64
fi
# Package lists on a fresh machine are stale: refresh them first.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"
windows_libraries
