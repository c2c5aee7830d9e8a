#!/usr/bin/env bash
# The zip's LICENSE.txt holds the notice of everything inside the program: every archive member
# and object the link map says went into zolbarix.exe has a heading in LICENSE.txt, and under
# it a line of that notice's own text. An input the table below does not know fails the test, so
# a library linked later needs its notice (and a row here) first.
#
#   notices.sh ZOLBARIX.MAP ZIP
set -euo pipefail
map=${1:?link map}
zip=${2:?zip}

fail() {
  echo "windows notices: FAIL: $*" >&2
  exit 1
}

licence=$(unzip -p "$zip" '*/LICENSE.txt' | tr -d '\r')
[[ -n $licence ]] || fail "$zip holds no LICENSE.txt"

# The notice an input needs: its heading's start, a tab, a line of the notice's text.
notice_of() {
  local input=$1 member=${2:-}
  case $input in
    CMakeFiles/* | */CMakeFiles/* | libzx_*.a | */libzx_*.a)
      printf '%s\t%s\n' "" "All rights reserved by the Zolbarix developers." ;;
    deps/sdl2/lib/libSDL2.a | */deps/sdl2/lib/libSDL2.a)
      case $member in
        SDL_hidapi.c.obj) printf '%s\t%s\n' "HIDAPI, inside SDL2" "Copyright (c) 2010, Alan Ott, Signal 11 Software" ;;
        yuv_rgb.c.obj) printf '%s\t%s\n' "The YUV to RGB converter" "Copyright (c) 2016, Adrien Descamps" ;;
        e_*.c.obj | k_*.c.obj | s_*.c.obj)
          printf '%s\t%s\n' "SDL2's maths functions" "Copyright (C) 1993 by Sun Microsystems, Inc." ;;
        SDL_rotate.c.obj) printf '%s\t%s\n' "SDL2's rotation of surfaces" "Copyright (C) 2001-2011  Andreas Schiffler" ;;
        controller_type.c.obj) printf '%s\t%s\n' "SDL2's table of game controller types" "Copyright (C) Valve Corporation" ;;
        SDL_qsort.c.obj) printf '%s\t%s\n' "SDL2's sort" "Copyright (c) 1998-2016 Gareth McCaughan" ;;
        *) printf '%s\t%s\n' "SDL2:" "Copyright (C) 1997-" ;;
      esac
      ;;
    deps/libpng/lib/libpng16.a | */deps/libpng/lib/libpng16.a) printf '%s\t%s\n' "libpng:" "PNG Reference Library License version 2" ;;
    */x86_64-w64-mingw32/lib/libz.a) printf '%s\t%s\n' "zlib:" "Copyright (C) 1995-2022 Jean-loup Gailly and Mark Adler" ;;
    */x86_64-w64-mingw32/lib/libpthread.a | */x86_64-w64-mingw32/lib/libwinpthread.a)
      printf '%s\t%s\n' "winpthreads:" "(C) 2010 Lockless Inc." ;;
    # The C runtime, its start-up object and the import libraries of the system's DLLs.
    */x86_64-w64-mingw32/lib/*.a | */x86_64-w64-mingw32/lib/*.o)
      printf '%s\t%s\n' "The MinGW-w64 runtime:" "Overall copyright notice" ;;
    */lib/gcc/x86_64-w64-mingw32/*/*.a | */lib/gcc/x86_64-w64-mingw32/*/*.o)
      printf '%s\t%s\n' "libstdc++ and libgcc:" "GCC RUNTIME LIBRARY EXCEPTION" ;;
    *) return 1 ;;
  esac
}

# The text under a heading that starts so, up to the next heading (the first part has none).
part_of() {
  local heading=$1
  if [[ -z $heading ]]; then
    awk '/^==== / { exit } { print }' <<<"$licence"
  else
    awk -v h="==== $heading" 'index($0, h) == 1 { on = 1; next } /^==== / { on = 0 } on { print }' <<<"$licence"
  fi
}

# ARCHIVE(MEMBER) lines of the map's first section, and the objects loaded on their own.
inputs=$(
  sed -n '/^Archive member included/,/^Discarded input sections/p' "$map" | grep -oE '^[^ ()]+\([^)]+\)' | sort -u
  grep -E '^LOAD [^ ]+\.o$' "$map" | sed 's/^LOAD //' | sort -u
)
[[ -n $inputs ]] || fail "$map names no input"
declare -A checked=()
count=0
while IFS= read -r input; do
  archive=${input%%(*} member=
  [[ $input == *\(*\) ]] && { member=${input#*(}; member=${member%)}; }
  notice=$(notice_of "$archive" "$member") || fail "no notice is known for $input: add its notice to LICENSE.txt and a row here"
  count=$((count + 1))
  [[ -n ${checked[$notice]:-} ]] && continue
  checked[$notice]=1
  heading=${notice%%$'\t'*} phrase=${notice#*$'\t'}
  part=$(part_of "$heading")
  [[ -n $part ]] || fail "LICENSE.txt has no part headed '$heading' (for $input)"
  grep -qF -- "$phrase" <<<"$part" || fail "the part '$heading' of LICENSE.txt lacks '$phrase' (for $input)"
  heading=${heading%:}
  echo "windows notices: ${heading:-the game}: for $input and the like"
done <<<"$inputs"
echo "windows notices: $count inputs of the program, ${#checked[@]} notices, each in LICENSE.txt; passed"
