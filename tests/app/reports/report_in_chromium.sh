#!/usr/bin/env bash
# Opens a render --compare report in headless Chromium, as a reviewer would, and keeps a screenshot
# in the build tree (compare-report.png) to look at.
# usage: report_in_chromium.sh PROGRAM SOURCE_DIR SCREENSHOT
set -euo pipefail
program=$1 source=$2 shot=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "report in chromium: $*" >&2; exit 1; }
command -v chromium >/dev/null || fail "chromium is missing (tools/setup installs it)"

cd "$work"
"$program" render "$source/examples/race-alone" --scale 1 --now 2026-12-18T09:20:00Z --out golden/race-alone >/dev/null
"$program" render "$source/examples/race-and-quest" --scale 1 --now 2026-12-18T09:00:00Z --out golden/race-and-quest >/dev/null
set +e
"$program" render "$source/examples/race-and-quest" "$source/examples/race-alone" --scale 1 \
  --now 2026-12-18T09:00:00Z --out new --compare golden --report report.html >/dev/null
status=$?
set -e
[ "$status" -eq 1 ] || fail "render --compare exited $status, expected 1 (an image differs)"

flags=(--headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update
  --disable-sync --user-data-dir="$work/profile" --window-size=1280,1600)
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
# The page as Chromium built it: every image decoded (an image that fails to load has no width).
chromium "${flags[@]}" --dump-dom "file://$work/report.html" >dom.html 2>chromium.log ||
  { cat chromium.log; fail "chromium could not open the report"; }
grep -q '<h2>race-alone</h2>' dom.html || fail "the page holds no race-alone section"
chromium "${flags[@]}" --screenshot="$work/shot.png" "file://$work/report.html" >>chromium.log 2>&1 ||
  { cat chromium.log; fail "chromium took no screenshot"; }
[ -s shot.png ] || fail "empty screenshot"
# A page of images, not a blank one: the screenshot compresses to well over a plain page's size.
size=$(stat -c %s shot.png)
[ "$size" -gt 50000 ] || fail "the screenshot is $size bytes: the images did not show"
cp shot.png "$shot.partial" && mv "$shot.partial" "$shot"
echo "report in chromium: ok, screenshot in $shot"
