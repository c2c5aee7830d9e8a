#!/usr/bin/env bash
# Two clones give the same zip: the source tree copied to another folder and built there (only
# the program and its zip, with the same libraries and archive) makes a zip byte for byte the
# same as the build's own, and neither program holds the name of a folder it was built from or in.
#
#   same-bytes.sh SOURCE-DIR ZIP WIN-DEPS HOST-WAD [JOBS]
set -euo pipefail
source_dir=${1:?source folder}
zip=${2:?zip}
deps=${3:?the folder of the Windows libraries}
wad=${4:?the ZOLBA_PC.WAD of the host build}
jobs=${5:-${ZOLBARIX_TEST_JOBS:-4}}
TMP=$(mktemp -d "${TMPDIR:-/tmp}/zolbarix-same.XXXXXX")
trap 'rm -rf "$TMP"' EXIT
source_dir=$(cd "$source_dir" && pwd -P) deps=$(cd "$deps" && pwd -P) wad=$(realpath "$wad")

fail() {
  echo "windows same-bytes: FAIL: $*" >&2
  exit 1
}

# Another clone: a folder of another name and depth, holding the same files (builds left out).
clone=$TMP/another/clone-of-zolbarix
mkdir -p "$clone"
tar -C "$source_dir" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$clone" -xf -
build=$TMP/b
cmake -S "$clone" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$clone/cmake/mingw-w64.cmake" \
  -DZOLBARIX_WIN_DEPS="$deps" -DZOLBARIX_HOST_WAD="$wad" -DZOLBARIX_TESTS=OFF -DZOLBARIX_BENCH=OFF \
  >"$TMP/configure.log" 2>&1 || fail "the clone does not configure: $(tail -n 20 "$TMP/configure.log")"
cmake --build "$build" -j "$jobs" --target windows-zip >"$TMP/build.log" 2>&1 ||
  fail "the clone does not build: $(tail -n 20 "$TMP/build.log")"
other=$(find "$build" -maxdepth 1 -name '*.zip')
[[ -f $other ]] || fail "the clone's build made no zip"
[[ $(basename "$other") == "$(basename "$zip")" ]] || fail "the clone's zip is $(basename "$other"), not $(basename "$zip")"

# The folders' names in neither program (a source file's name in an assertion, say).
mkdir -p "$TMP/one" "$TMP/two"
unzip -q "$zip" -d "$TMP/one"
unzip -q "$other" -d "$TMP/two"
build_dir=$(cd "$(dirname "$zip")" && pwd -P)
for exe in "$TMP"/one/*/zolbarix.exe "$TMP"/two/*/zolbarix.exe; do
  for folder in "$source_dir" "$build_dir" "$clone" "$build" "$deps"; do
    ! grep -qaF -- "$folder" "$exe" || fail "${exe#"$TMP"/} holds the folder name $folder"
  done
done

if ! cmp -s "$zip" "$other"; then
  differ=$(cd "$TMP/one" && find . -type f | LC_ALL=C sort | while read -r f; do
    cmp -s "$f" "$TMP/two/$f" || echo "$f"
  done)
  fail "the zips differ$([[ -n $differ ]] && echo " in: $differ" || echo " in their entries' times, order or attributes")"
fi
echo "windows same-bytes: the clone in another folder made the same $(basename "$zip"), $(stat -c %s "$zip") bytes; passed"
