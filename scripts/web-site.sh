#!/usr/bin/env bash
# The page's folder: build-web/site/ holds the page's files and nothing else, ready to be served
# (make web-serve, the score server) or copied to any static host. Made anew whole by every
# make web and put in place in one rename, so it never holds a file of an older build:
#   index.html, page.js, page.css                        the page (web/)
#   zolbarix-page.js, zolbarix-page.wasm                 its program
#   ZOLBA_PC.WAD, StartUp.Ini                            the archive and the default settings
#   manifest.webmanifest, zolbarix-128.png, -256.png     what installs the page as an app
#   sw.js                                                the service worker, its cache named by a
#                                                        digest of every other file
#   FILE.gz, FILE.br                                     each compressible file precompressed
#                                                        (gzip -9, brotli -q 11), where smaller
# The floor page of the measurements goes to build-web/floor/ (as its index.html, with page.css),
# not into the site.
#
#   scripts/web-site.sh [BUILD_WEB] [ICONS]    (default build-web, and build/icons)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
web_build=${1:-${ZOLBARIX_WEB_BUILD:-$root/build-web}}
icons=${2:-${ZOLBARIX_BUILD:-$root/build}/icons}
for f in "$web_build/zolbarix-page.js" "$web_build/zolbarix-page.wasm" "$web_build/ZOLBA_PC.WAD" \
  "$icons/zolbarix-128.png" "$icons/zolbarix-256.png"; do
  [[ -f $f ]] || { echo "web-site: $f is missing (make web builds it)" >&2; exit 1; }
done
site=$web_build/site
new=$web_build/site.new
rm -rf "$new" "$site.old"
mkdir "$new"
cp "$root/web/index.html" "$root/web/page.js" "$root/web/page.css" "$root/web/manifest.webmanifest" \
  "$web_build/zolbarix-page.js" "$web_build/zolbarix-page.wasm" "$web_build/ZOLBA_PC.WAD" \
  "$root/assets/StartUp.Ini" "$icons/zolbarix-128.png" "$icons/zolbarix-256.png" "$new/"
chmod 644 "$new"/*
# The service worker caches every file above; its cache's name changes with any of them.
mapfile -t files < <(cd "$new" && LC_ALL=C ls)
digest=$(cd "$new" && sha256sum "${files[@]}" | sha256sum | cut -c1-16)
list=$(printf "'%s', " "${files[@]}")
sed -e "s/@BUILD@/$digest/" -e "s/@FILES@/[${list%, }]/" "$root/web/sw.js" >"$new/sw.js"
# Precompressed copies of what compresses (not the icons); a copy not smaller is left out.
for f in "$new"/*; do
  case $f in *.png) continue ;; esac
  gzip -9 -n -c "$f" >"$f.gz"
  brotli -q 11 -c "$f" >"$f.br"
  for c in "$f.gz" "$f.br"; do
    [[ $(stat -c %s "$c") -lt $(stat -c %s "$f") ]] || rm "$c"
  done
done
[[ -d $site ]] && mv "$site" "$site.old"
mv "$new" "$site"
rm -rf "$site.old"
# The floor page of scripts/web-bench.sh, beside the site.
rm -rf "$web_build/floor"
mkdir "$web_build/floor"
cp "$root/web/floor.html" "$web_build/floor/index.html"
cp "$root/web/page.css" "$web_build/floor/"
