#!/usr/bin/env bash
# The launcher (dist/zolbarix.sh.in) in front of a stand-in game that writes down where it ran and
# what it was given: how it rewrites the file names of the options, and the player's folders it
# refuses before it makes anything.
#
#   launcher.sh LAUNCHER.SH.IN
set -euo pipefail

IN=$(realpath "${1:?dist/zolbarix.sh.in}")
TMP=$(mktemp -d "${TMPDIR:-/tmp}/zolbarix-launcher.XXXXXX")
trap 'rm -rf "$TMP"' EXIT
fail() {
  echo "install launcher: FAIL: $*" >&2
  exit 1
}

# An install of the launcher alone: bin/zolbarix, the stand-in game, the data folder.
mkdir -p "$TMP/inst/bin" "$TMP/inst/lib" "$TMP/inst/data" "$TMP/home" "$TMP/typed here"
sed -e 's|@ZX_LAUNCHER_TO_GAME@|../lib/game|' -e 's|@ZX_LAUNCHER_TO_DATA@|../data|' "$IN" >"$TMP/inst/bin/zolbarix"
chmod +x "$TMP/inst/bin/zolbarix"
cat >"$TMP/inst/lib/game" <<'EOF'
#!/bin/sh
# Each argument ends in a NUL, after the folder the game runs in.
printf '%s\0' "$PWD" "$@" >"$GAME_SAW"
EOF
chmod +x "$TMP/inst/lib/game"
printf 'lives 3\r\n' >"$TMP/inst/data/StartUp.Ini"
printf 'the archive' >"$TMP/inst/data/ZOLBA_PC.WAD"
export GAME_SAW=$TMP/saw
HERE="$TMP/typed here"
launch() { (cd "$HERE" && env -u XDG_DATA_HOME HOME="$TMP/home" "$TMP/inst/bin/zolbarix" "$@"); }
# What the game was given, one argument a line with a newline in one shown as \n.
given() { tail -z -n +2 "$GAME_SAW" | sed -z 's/\n/\\n/g' | tr '\0' '\n'; }

# --- The rewriting of names: each case the arguments typed, then the arguments the game gets ---
nl=$'\n'
cases=(
  "a name after --record" "--record|run.zxr" "--record|$HERE/run.zxr"
  "a name starting with - after --record" "--record|-x.zxr" "--record|$HERE/-x.zxr"
  "a name starting with - after --play" "--play|-y.zxr" "--play|$HERE/-y.zxr"
  "a name starting with - after --verify" "--verify|-v.zxr" "--verify|$HERE/-v.zxr"
  "a name starting with - after --inspect" "--inspect|-i.zxr" "--inspect|$HERE/-i.zxr"
  "a name starting with - after --submit" "--submit|-s.zxr" "--submit|$HERE/-s.zxr"
  "the value of --name is no option" "--name|--edit|--submit=r.zxr" "--name|--edit|--submit=$HERE/r.zxr"
  "a name starting with - after --edit" "--edit|-z.dat" "--edit|$HERE/-z.dat"
  "--edit without its file before another option" "--edit|--sound" "--edit|--sound"
  "--edit last" "--edit" "--edit"
  "a name after =" "--verify=-w.zxr" "--verify=$HERE/-w.zxr"
  "a name holding = after =" "--edit=a=b.dat" "--edit=$HERE/a=b.dat"
  "a whole path" "--play|/srv/x.zxr" "--play|/srv/x.zxr"
  "a name ending in a newline" "--record|a$nl" "--record|$HERE/a\\n"
  "a name ending in a newline after =" "--edit=b$nl" "--edit=$HERE/b\\n"
  "the value of --volume is no option" "--volume|--edit|--sound" "--volume|--edit|--sound"
  "the value of --scale, then --edit" "--scale|2|--edit|l.dat" "--scale|2|--edit|$HERE/l.dat"
  "a name like an option's after --record" "--record|--sound" "--record|$HERE/--sound"
)
for ((i = 0; i < ${#cases[@]}; i += 3)); do
  what=${cases[i]}
  IFS='|' read -r -a typed <<<"${cases[i + 1]}"
  # read drops a trailing newline of the last word: the cases that end in one put it back.
  [[ ${cases[i + 1]} == *"$nl" ]] && typed[-1]+=$nl
  want=${cases[i + 2]//|/$'\n'}
  rm -f "$GAME_SAW"
  launch "${typed[@]}" >"$TMP/out" 2>&1 || fail "$what: the launcher failed: $(cat "$TMP/out")"
  [[ $(given) == "$want" ]] || fail "$what: the game was given $(given | tr '\n' ' '), not ${want//$'\n'/ }"
done
folder=$TMP/home/.local/share/zolbarix
[[ $(head -zn1 "$GAME_SAW" | tr -d '\0') == "$folder" ]] || fail "the game did not run in the player's folder"

# --- The player's folders refused ---
# A folder named ZOLBA_PC.WAD where the archive's copy goes: refused, and nothing moved into it.
rm "$folder/ZOLBA_PC.WAD"
mkdir "$folder/ZOLBA_PC.WAD"
rm -f "$GAME_SAW"
if launch >"$TMP/out" 2>&1; then fail "the launcher started with a folder named ZOLBA_PC.WAD"; fi
grep -qF "$folder/ZOLBA_PC.WAD is a folder" "$TMP/out" || fail "the refusal says: $(cat "$TMP/out")"
[[ -z $(ls -A "$folder/ZOLBA_PC.WAD") ]] || fail "a copy went into the folder ZOLBA_PC.WAD"
[[ ! -e $GAME_SAW ]] || fail "the game ran"
rmdir "$folder/ZOLBA_PC.WAD"

# XDG_DATA_HOME inside the data folder, also by a path that climbs back into it: refused before a
# folder is made there.
listing=$(ls -A "$TMP/inst/data")
for xdg in "$TMP/inst/data" "$TMP/inst/data/new" "$TMP/home/../inst/data/newer"; do
  if (cd "$HERE" && XDG_DATA_HOME=$xdg "$TMP/inst/bin/zolbarix") >"$TMP/out" 2>&1; then
    fail "XDG_DATA_HOME=$xdg: the launcher started"
  fi
  grep -q "is the installed data folder" "$TMP/out" || fail "XDG_DATA_HOME=$xdg: the refusal says: $(cat "$TMP/out")"
  [[ $(ls -A "$TMP/inst/data") == "$listing" ]] || fail "XDG_DATA_HOME=$xdg: something was made in the data folder"
done
echo "install launcher: passed"
