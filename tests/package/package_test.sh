#!/usr/bin/env bash
# Builds the .deb, unpacks it into a temporary root and runs the unpacked program from another
# working directory: it must find its own resources and draw what the build tree draws.
# usage: package_test.sh CPACK_CONFIG BUILD_TREE_PROGRAM SOURCE_DIR
set -euo pipefail
config=$1 built=$2 source=$3
unset VELMORIA_RESOURCES VELMORIA_BUNDLE_INFO VELMORIA_APP_GROUPS VELMORIA_FONT_DIR
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

cpack -G DEB --config "$config" -B "$work/pkg" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/pkg/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $work/pkg"
deb=${debs[0]}

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libc6 libcairo2 libpango-1.0-0 libicu fonts-inter; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done

dpkg-deb -x "$deb" "$work/root"
program="$work/root/usr/bin/velmoria-live"
for file in usr/bin/velmoria-live usr/lib/velmoria-live/velmoria-live-serve.so usr/lib/velmoria-live/velmoria-live-pango.so usr/lib/velmoria-live/velmoria-live-icu.so usr/share/velmoria-live/Info.json usr/share/man/man1/velmoria-live.1.gz \
  usr/share/bash-completion/completions/velmoria-live usr/share/doc/velmoria-live/copyright \
  usr/share/doc/velmoria-live/fonts/nunito/LICENSE usr/share/doc/velmoria-live/changelog.Debian.gz \
  usr/share/doc/velmoria-live/README.md usr/share/doc/velmoria-live/replay.md usr/share/doc/velmoria-live/layout.md \
  usr/share/doc/velmoria-live/cli.md usr/share/doc/velmoria-live/text-metrics.md usr/share/doc/velmoria-live/architecture.md \
  usr/share/doc/velmoria-live/examples/README.md usr/share/doc/velmoria-live/examples/race-and-quest/state.json; do
  [ -f "$work/root/$file" ] || fail "$file missing from the package"
done

mkdir "$work/elsewhere"
cd "$work/elsewhere"
example="$source/examples/race-quest-monthly"

# check prints the same from both.
"$program" check "$example" >"$work/check-installed.txt" || fail "installed check failed"
"$built" check "$example" >"$work/check-built.txt" || fail "build-tree check failed"
cmp -s "$work/check-installed.txt" "$work/check-built.txt" || { diff "$work/check-built.txt" "$work/check-installed.txt"; fail "check differs"; }

# serve loads its module from the package and answers; without the module it stops with one error
# naming the module's path.
"$program" serve --port 0 >"$work/serve.out" 2>"$work/serve.err" &
server=$!
for _ in $(seq 100); do [ -s "$work/serve.out" ] && break; sleep 0.1; done
url=$(head -n 1 "$work/serve.out")
[[ "$url" == http://127.0.0.1:* ]] || { kill "$server" 2>/dev/null; fail "installed serve printed no address: $(cat "$work/serve.err")"; }
python3 -c 'import sys, urllib.request; sys.exit(0 if b"\"ok\":true" in urllib.request.urlopen(sys.argv[1] + "api/activities").read() else 1)' "$url" ||
  { kill "$server" 2>/dev/null; fail "installed serve did not answer"; }
kill -TERM "$server"
wait "$server" || fail "installed serve did not stop cleanly on SIGTERM"
mv "$work/root/usr/lib/velmoria-live/velmoria-live-serve.so" "$work/serve.away"
set +e
"$program" serve --port 0 >/dev/null 2>"$work/serve.err"
status=$?
set -e
[ "$status" -eq 1 ] || fail "missing serve module: exit $status, expected 1"
grep -q "$work/root/usr/lib/velmoria-live/velmoria-live-serve.so" "$work/serve.err" || fail "missing serve module: message does not name the path: $(cat "$work/serve.err")"
mv "$work/serve.away" "$work/root/usr/lib/velmoria-live/velmoria-live-serve.so"

# render: the same files, byte for byte, from the example folder and from --example.
for input in "$example" --example; do
  rm -rf "$work/a" "$work/b"
  "$program" render $input --scale 1 --out "$work/a" >/dev/null || fail "installed render $input failed"
  "$built" render $input --scale 1 --out "$work/b" >/dev/null || fail "build-tree render $input failed"
  ls "$work/a"/*.png >/dev/null 2>&1 || fail "installed render $input wrote no images"
  diff -r "$work/a" "$work/b" >/dev/null || fail "render $input differs between the package and the build tree"
done
[ ! -e "$work/elsewhere/out" ] || fail "something was written to the working directory"

# A module of the package, checked as a user would meet it: a render that needs it (EXAMPLE at LOCALE)
# draws as the build tree draws; without the module a render that needs none still draws, and one that
# does stops with one error naming the module's path and writes nothing.
check_module() {
  local what=$1 module="$work/root/usr/lib/velmoria-live/$2" example=$3 locale=$4
  rm -rf "$work/a" "$work/b" "$work/c"
  "$program" render "$example" --locale "$locale" --scale 1 --out "$work/a" >/dev/null ||
    fail "installed render --locale $locale failed"
  "$built" render "$example" --locale "$locale" --scale 1 --out "$work/b" >/dev/null ||
    fail "build-tree render --locale $locale failed"
  diff -r "$work/a" "$work/b" >/dev/null || fail "render --locale $locale differs between the package and the build tree"
  mv "$module" "$work/module.away"
  rm -rf "$work/a" "$work/b"
  "$program" render "$example" --scale 1 --out "$work/a" >/dev/null || fail "render without the $what module failed"
  "$built" render "$example" --scale 1 --out "$work/b" >/dev/null || fail "build-tree render failed"
  diff -r "$work/a" "$work/b" >/dev/null || fail "render without the $what module differs from the build tree's"
  set +e
  "$program" render "$example" --locale "$locale" --scale 1 --out "$work/c" >"$work/module.out" 2>"$work/module.err"
  local status=$?
  set -e
  [ "$status" -eq 1 ] || fail "missing $what module: exit $status, expected 1"
  grep -q "$module" "$work/module.err" ||
    fail "missing $what module: message does not name the path: $(cat "$work/module.err")"
  [ "$(wc -l <"$work/module.err")" -eq 1 ] || fail "missing $what module: more than one line: $(cat "$work/module.err")"
  [ ! -e "$work/c" ] || fail "missing $what module: output was written"
  mv "$work/module.away" "$module"
}
# Texts that need pango (here Arabic) come from the text module.
check_module text velmoria-live-pango.so "$example" ar
# A ranking's times in German are written by the formatting module.
check_module formatting velmoria-live-icu.so "$source/examples/monthly-main" de_DE

# The version is the package's.
[ "$("$program" --version)" = "velmoria-live $(dpkg-deb -f "$deb" Version | sed 's/-[^-]*$//')" ] ||
  fail "--version: $("$program" --version), package $(dpkg-deb -f "$deb" Version)"

# The man page: the sections of a Debian tool's page, a description of each command (not its usage
# text), every option of every command's --help, and only installed files under SEE ALSO.
roff=$(gzip -dc "$work/root/usr/share/man/man1/velmoria-live.1.gz")
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES "SEE ALSO"; do
  grep -qx "\.SH $section" <<<"$roff" || fail "man page lacks the section $section"
done
page=$(MANWIDTH=80 man --warnings -l "$work/root/usr/share/man/man1/velmoria-live.1.gz" 2>"$work/man.err")
[ ! -s "$work/man.err" ] || fail "man reports: $(cat "$work/man.err")"
description=$(sed -n '/^DESCRIPTION/,/^OPTIONS/p' <<<"$page")
[[ "$description" != *usage:* ]] || fail "the man page's DESCRIPTION holds a usage text"
man=$(sed 's/\\-/-/g' <<<"$roff")
for command in check render timeline schema replay serve; do
  grep -qx "\.SS $command" <<<"$roff" || fail "man page does not describe $command"
  for option in $("$program" "$command" --help | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u); do
    [[ "$man" == *"$option"* ]] || fail "man page lacks $command's $option"
  done
done
environment=$(sed -n '/^ENVIRONMENT/,/^FILES/p' <<<"$page")
for variable in $("$program" --help | grep -oE 'VELMORIA_[A-Z_]+' | sort -u); do
  [[ "$environment" == *"$variable"* ]] || fail "man page's ENVIRONMENT lacks $variable"
done
for file in $(sed -n '/^SEE ALSO/,/^velmoria-live [0-9]/p' <<<"$page" | grep -oE '/usr/[^ ]+'); do
  [ -e "$work/root$file" ] || fail "man page's SEE ALSO names $file, which the package lacks"
done
# The examples the page shows work on the installed examples.
cp -r "$work/root/usr/share/doc/velmoria-live/examples" "$work/elsewhere/examples"
"$program" check examples/race-and-quest >/dev/null || fail "installed examples: check examples/race-and-quest failed"
rm -rf "$work/elsewhere/examples"

# Bash completion offers the commands, a command's options, and an option's allowed values in place of
# file names.
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _velmoria_live; [ "${#COMPREPLY[@]}" -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$work/root/usr/share/bash-completion/completions/velmoria-live" "$@" | sort | tr '\n' ' '
}
while IFS='|' read -r words expected; do
  # shellcheck disable=SC2086
  got=$(complete_words velmoria-live $words '')
  [ "$got" = "$expected" ] || fail "completion of 'velmoria-live $words': '$got', expected '$expected'"
done <<'CASES'
|--help --version check render replay schema serve timeline 
render --device|iphone-6.1 iphone-6.7 
timeline --device|iphone-6.1 iphone-6.7 
render --scale|1 2 3 
replay --scale|1 2 3 
render --layout-direction|ltr rtl 
render --format|png svg 
timeline --format|png svg 
render --device =|iphone-6.1 iphone-6.7 
render --now|
check --id|
schema|attributes companions content-state push 
CASES
[ "$(complete_words velmoria-live ren)" = "render " ] || fail "completion of 'ren'"
[ "$(complete_words velmoria-live render --sca)" = "--scale " ] || fail "completion of 'render --sca'"
[ "$(complete_words velmoria-live render --device iphone-6.7)" = "iphone-6.7 " ] || fail "completion of 'render --device iphone-6.7'"
if [ -f /usr/share/zoneinfo/Europe/Berlin ]; then
  [ "$(complete_words velmoria-live render --time-zone Europe/Berl)" = "Europe/Berlin " ] || fail "completion of 'render --time-zone Europe/Berl'"
fi

# lintian finds no error in the package (its warnings are weighed in the README).
if command -v lintian >/dev/null; then
  lintian "$deb" >"$work/lintian.txt" 2>&1 || true
  ! grep -q '^E:' "$work/lintian.txt" || fail "lintian: $(grep '^E:' "$work/lintian.txt")"
fi

# A missing resource is one error naming its path, and the program stops.
mv "$work/root/usr/share/velmoria-live/fonts" "$work/fonts.away"
set +e
"$program" render "$example" --out "$work/c" >"$work/missing.out" 2>"$work/missing.err"
status=$?
set -e
[ "$status" -eq 1 ] || fail "missing fonts: exit $status, expected 1"
grep -q "$work/root/usr/share/velmoria-live/fonts" "$work/missing.err" || fail "missing fonts: message does not name the path: $(cat "$work/missing.err")"
[ "$(wc -l <"$work/missing.err")" -eq 1 ] || fail "missing fonts: more than one line: $(cat "$work/missing.err")"
[ ! -e "$work/c" ] || fail "missing fonts: output was written"

# $VELMORIA_RESOURCES overrides the lookup: here, the folder moved aside and put together again.
mkdir "$work/elsewhere-resources"
cp -r "$work/root/usr/share/velmoria-live/." "$work/elsewhere-resources/"
mv "$work/fonts.away" "$work/elsewhere-resources/fonts"
VELMORIA_RESOURCES="$work/elsewhere-resources" "$program" render "$example" --scale 1 --out "$work/d" >/dev/null ||
  fail "render with \$VELMORIA_RESOURCES failed"
"$built" render "$example" --scale 1 --out "$work/e" >/dev/null || fail "build-tree render failed"
diff -r "$work/d" "$work/e" >/dev/null || fail "render with \$VELMORIA_RESOURCES differs from the build tree's"
echo "package test: ok ($(basename "$deb"))"
