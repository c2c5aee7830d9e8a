#!/usr/bin/env bash
# The Windows build's libraries, made from Debian's own source packages with the mingw-w64 cross
# compiler (scripts/setup.sh windows runs this after installing the packages):
#   SDL2     (libsdl2)     the window, input, timers and sound
#   libpng   (libpng1.6)   the screenshots' and icons' PNG writer (zlib comes from libz-mingw-w64-dev)
# and, from the source of the mingw-w64 runtime the program links (mingw-w64), only the texts of
# its notices: the runtime's and winpthreads' (the zip's LICENSE.txt).
# Each is fetched with `apt-get source` into DEPS/src and installed into DEPS/<name>, where a
# stamp keeps the version it was built from: nothing is fetched or built again until Debian's
# version changes. The deb-src entry that `apt-get source` needs is a copy of this machine's own
# Debian entries with their type changed, so no archive address is written here.
# Usage: scripts/setup-windows.sh DEPS
set -euo pipefail
shopt -s inherit_errexit

root=$(cd "$(dirname "$0")/.." && pwd)
deps=${1:?usage: setup-windows.sh DEPS}
mkdir -p "$deps/src"
deps=$(cd "$deps" && pwd)
toolchain=$root/cmake/mingw-w64.cmake
jobs=${JOBS:-4}

as_root=()
if [[ $(id -u) -ne 0 ]]; then as_root=(sudo); fi

# The versions of a source package apt knows, newest first.
source_versions() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -rV | uniq
}
source_version() { source_versions "$1" | head -n 1; }

# The deb-src entries: each of the machine's Debian "deb" entries again as "deb-src".
ensure_sources() {
  [[ -n $(source_version libsdl2) && -n $(source_version libpng1.6) ]] && return 0
  local list=/etc/apt/sources.list.d/zolbarix-deb-src.sources
  local legacy=/etc/apt/sources.list.d/zolbarix-deb-src.list
  local made=0
  shopt -s nullglob
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ $f == "$list" ]] && continue
    # deb822 stanzas: keep those of type deb, typed deb-src.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*(^| )deb( |\n|$)/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
  done >"$deps/deb-src.sources"
  [[ -s $deps/deb-src.sources ]] && { "${as_root[@]}" cp "$deps/deb-src.sources" "$list"; made=1; }
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ $f == "$legacy" || ! -f $f ]] && continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"
  done >"$deps/deb-src.list"
  [[ -s $deps/deb-src.list ]] && { "${as_root[@]}" cp "$deps/deb-src.list" "$legacy"; made=1; }
  ((made)) || { echo "setup-windows: no Debian entry in /etc/apt to copy as deb-src" >&2; exit 1; }
  echo "setup-windows: added the deb-src entries; refreshing the package lists"
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 update
}

# fetch PACKAGE: the unpacked source of PACKAGE in DEPS/src, the newest version a mirror gives
# (a security update may be listed before its files reach the mirror); prints its folder.
fetch() {
  local package=$1 version dir
  for dir in "$deps/src/$package"-*/; do
    [[ -f $dir.fetched ]] || continue
    version=$(cat "$dir.fetched")
    # Kept while apt still lists the version it was fetched at.
    if source_versions "$package" | grep -qxF "$version"; then
      echo "${dir%/}"
      return 0
    fi
  done
  for version in $(source_versions "$package"); do
    echo "setup-windows: fetching the source of $package $version" >&2
    rm -rf "$deps/src/fetch"
    mkdir -p "$deps/src/fetch"
    if (cd "$deps/src/fetch" && apt-get -o DPkg::Lock::Timeout=900 source "$package=$version" >&2); then
      local unpacked
      unpacked=$(find "$deps/src/fetch" -mindepth 1 -maxdepth 1 -type d | head -n 1)
      dir=$deps/src/$package-$version
      rm -rf "$dir"
      mv "$unpacked" "$dir"
      rm -rf "$deps/src/fetch"
      echo "$version" >"$dir/.fetched"
      echo "$dir"
      return 0
    fi
  done
  echo "setup-windows: no source of $package could be fetched" >&2
  exit 1
}

# notices PACKAGE BINARY FILE...: the files (paths in the upstream tarball) of the source of the
# version of BINARY installed here, in DEPS/src/PACKAGE-VERSION; nothing else of it is unpacked.
notices() {
  local package=$1 binary=$2 version dir
  shift 2
  version=$(dpkg-query -W -f='${Version}' "$binary")
  dir=$deps/src/$package-$version
  [[ -f $dir/.fetched ]] && return 0
  echo "setup-windows: fetching the notices of $package $version" >&2
  rm -rf "$deps/src/fetch" "$dir"
  mkdir -p "$deps/src/fetch" "$dir"
  (cd "$deps/src/fetch" && apt-get -o DPkg::Lock::Timeout=900 source --download-only "$package=$version" >&2)
  local tarball top
  tarball=$(find "$deps/src/fetch" -name "${package}_*.orig.tar.*" ! -name '*.asc' | head -n 1)
  top=$(tar -tf "$tarball" | sed -n 1p | cut -d/ -f1)
  tar -xf "$tarball" -C "$dir" --strip-components=1 "${@/#/$top/}"
  rm -rf "$deps/src/fetch"
  echo "$version" >"$dir/.fetched"
}

# How the libraries are built, kept in each one's stamp with its version: a change here builds
# them again. The folder they are built in is named "deps" inside them (a source file's name in
# an assertion's message, say), so that every clone's program has the same bytes.
recipe="file-prefix-map"
flags="-ffile-prefix-map=$deps=deps"

# build NAME SOURCE CMAKE-OPTIONS...: installs SOURCE into DEPS/NAME unless built from that version
# with this recipe.
build() {
  local name=$1 source=$2
  shift 2
  local version prefix=$deps/$name
  version="$(cat "$source/.fetched") $recipe"
  if [[ -f $prefix/.version && $(cat "$prefix/.version") == "$version" ]]; then return 0; fi
  echo "setup-windows: building $name $version for Windows"
  rm -rf "$prefix" "$deps/build-$name"
  cmake -S "$source" -B "$deps/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_CXX_FLAGS="$flags" "$@" >"$deps/build-$name.log"
  cmake --build "$deps/build-$name" -j "$jobs" >>"$deps/build-$name.log"
  cmake --install "$deps/build-$name" >>"$deps/build-$name.log"
  rm -rf "$deps/build-$name"
  echo "$version" >"$prefix/.version"
}

ensure_sources
sdl=$(fetch libsdl2)
png=$(fetch libpng1.6)
notices mingw-w64 mingw-w64-x86-64-dev COPYING.MinGW-w64-runtime/COPYING.MinGW-w64-runtime.txt \
  mingw-w64-libraries/winpthreads/COPYING
# SDL2 linked into the program: no SDL2.dll to carry beside it.
build sdl2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_STATIC_PIC=OFF
build libpng "$png" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include
