#!/bin/sh
# usage: InstalledLayoutTest.sh BUILD_DIR
# Installs BUILD_DIR into a fresh prefix and runs the installed program's --check from a
# folder outside the checkout and the prefix, with no --data and no BRIMSEL_DATA: it must find
# the script, the pictures and the music in PREFIX/share/games/brimselzaplex, and it must read
# them there, not in the checkout the build still knows of.
set -eu
build=$(cd "$1" && pwd)
prefix=$(mktemp -d "${TMPDIR:-/tmp}/brimsel-install.XXXXXX")
elsewhere=$(mktemp -d "${TMPDIR:-/tmp}/brimsel-elsewhere.XXXXXX")
trap 'rm -rf "$prefix" "$elsewhere"' EXIT

fail() {
    echo "installed layout: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
program="$prefix/games/brimselzaplex"
data="$prefix/share/games/brimselzaplex"
[ -x "$program" ] || fail "no $program"
for f in brimsel.zaplex music/brimsel.xm textures/strom.jpg; do
    [ -f "$data/$f" ] || fail "no $data/$f"
done

unset BRIMSEL_DATA
cd "$elsewhere"
"$program" --check >"$elsewhere/check.log" 2>&1 || {
    cat "$elsewhere/check.log" >&2
    fail "the installed --check failed"
}
# A damaged picture in the installed folder must fail the installed check: it reads the
# installed data, not the checkout's.
printf 'not a picture' >"$data/textures/strom.jpg"
if "$program" --check >"$elsewhere/damaged.log" 2>&1; then
    cat "$elsewhere/damaged.log" >&2
    fail "--check passed with a damaged $data/textures/strom.jpg: it did not read the installed data"
fi
grep -q "strom.jpg" "$elsewhere/damaged.log" || {
    cat "$elsewhere/damaged.log" >&2
    fail "the failed --check does not name strom.jpg"
}
echo "installed layout: $program finds and checks $data"
