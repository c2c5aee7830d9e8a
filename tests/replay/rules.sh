#!/usr/bin/env bash
# Holds the golden replays to the rules id: each must inspect as verified under this program's
# rules id, to the end line and the categories the table lists for that id (rules.txt), and the
# table's last block must be that id. A picture or an end line that moves fails here until the
# rules id moves with it.
#
#   rules.sh <zolbarix> <ZOLBA_PC.WAD> <rules.txt> <replay>...
set -euo pipefail
game=$(realpath "$1") wad=$(realpath "$2") table=$(realpath "$3")
shift 3
replays=()
for replay in "$@"; do replays+=("$(realpath "$replay")"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$wad" "$work/ZOLBA_PC.WAD"
cd "$work"
failed=0
fail() {
  echo "rules.sh: $*" >&2
  failed=1
}
last=$(grep -E '^rules [0-9]+$' "$table" | tail -n 1 | cut -d' ' -f2)
[[ -n $last ]] || { echo "rules.sh: $table holds no rules block" >&2; exit 1; }
listed=$(sed -n "/^rules $last\$/,/^rules /p" "$table" | grep -v '^rules ' | grep -v '^#' || true)
for replay in "${replays[@]}"; do
  name=$(basename "$replay")
  json=$("$game" --inspect "$replay") || fail "$name: --inspect exit status $?"
  id=$(grep -o '"program_rules_id":[0-9]*' <<<"$json" | cut -d: -f2)
  [[ $id == "$last" ]] || fail "the program plays rules $id, the last block of $table is rules $last"
  grep -q '"verified":true' <<<"$json" || fail "$name: not verified: $json"
  line=$(grep "^$name " <<<"$listed" || true)
  [[ -n $line ]] || { fail "$name: no line under 'rules $last' in $table"; continue; }
  want_end=$(sed -e "s/^$name //" -e 's/ |.*//' <<<"$line")
  want_categories=$(sed 's/.*| *//' <<<"$line")
  end=$(grep -o '"end_line":"[^"]*"' <<<"$json" | cut -d'"' -f4)
  categories=$(grep -o '"category":"[^"]*"' <<<"$json" | cut -d'"' -f4 | tr '\n' ' ' | sed 's/ $//')
  [[ $end == "$want_end" ]] ||
    fail "$name: ends '$end' under rules $id, the table says '$want_end': a rule or a picture moved, so the rules id must move too"
  [[ $categories == "$want_categories" ]] || fail "$name: categories '$categories', the table says '$want_categories'"
done
exit "$failed"
