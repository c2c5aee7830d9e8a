#!/usr/bin/env bash
# Checks a Debian package with lintian: fails on an error, lists the warnings and the notes.
#
#   lintian.sh PACKAGE.deb
set -euo pipefail
deb=${1:?package}
command -v lintian >/dev/null || { echo "lintian.sh: lintian is not installed (scripts/setup.sh)" >&2; exit 1; }
# lintian refuses nothing as root, but says so on every run; the tag list is what counts.
set +e
report=$(lintian --info --display-info --fail-on error "$deb" 2>&1)
status=$?
set -e
printf '%s\n' "$report" | grep -v '^N:' || true
echo "lintian: $(grep -c '^E:' <<<"$report") error(s), $(grep -c '^W:' <<<"$report") warning(s), $(grep -c '^I:' <<<"$report") note(s)"
exit $status
