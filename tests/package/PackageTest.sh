#!/bin/sh
# usage: PackageTest.sh BUILD_DIR
# Makes the Debian package from BUILD_DIR with CPack, holds it to lintian, installs it with apt
# into a fresh Debian 12 root (debootstrap minbase), plays it there (--check, a headless shot,
# a two-second video) and purges it, after which nothing of it may be left. Needs root and the
# network (deb.debian.org); exits 77 (skipped) without root or debootstrap.
#
# BUILD_DIR/package-test/cache keeps the bootstrapped root as a tarball and apt's downloaded
# packages between runs, so that only the first run fetches the system.
set -eu
build=$(cd "$1" && pwd)
work="$build/package-test"
cache="$work/cache"
root="$work/root"
mirror=http://deb.debian.org/debian

if [ "$(id -u)" -ne 0 ]; then
    echo "package test: skipped, it needs root (debootstrap, chroot, mount)"
    exit 77
fi
for tool in debootstrap lintian desktop-file-validate chroot mountpoint; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "package test: skipped, $tool is missing (tools/install-packages test)"
        exit 77
    fi
done

fail() {
    echo "package test: $*" >&2
    exit 1
}

# Whatever is mounted in the root goes before the root does: removing it with a mount in place
# would remove the cache or reach into /proc.
unmount_all() {
    for m in "$root/var/cache/apt/archives" "$root/proc"; do
        if mountpoint -q "$m" 2>/dev/null; then
            umount "$m" || umount -l "$m"
        fi
    done
}
trap unmount_all EXIT
trap 'exit 1' INT TERM HUP

in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games HOME=/root \
        LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

mkdir -p "$cache/archives/partial"
unmount_all
rm -rf --one-file-system "$root"

echo "package test: making the package"
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || {
    cat "$work/cpack.log" >&2
    fail "cpack failed"
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="brimselzaplex_${version}_$(dpkg --print-architecture).deb"
[ -f "$build/$deb" ] || fail "cpack wrote no $build/$deb"
lintian_ok=1
lintian --fail-on error,warning "$build/$deb" >"$work/lintian.log" 2>&1 || lintian_ok=0
grep -v "running with root privileges" "$work/lintian.log" || true
[ "$lintian_ok" -eq 1 ] || fail "lintian reports errors or warnings on $deb"
rm -rf "$work/unpacked"
dpkg-deb -x "$build/$deb" "$work/unpacked"
desktop-file-validate "$work/unpacked/usr/share/applications/brimselzaplex.desktop" ||
    fail "the desktop entry does not validate"

tarball="$cache/bookworm-minbase.tar"
if [ ! -f "$tarball" ]; then
    echo "package test: bootstrapping Debian 12 (minbase) once into $tarball"
    base="$work/base"
    rm -rf --one-file-system "$base"
    debootstrap --variant=minbase bookworm "$base" "$mirror" >"$work/debootstrap.log" 2>&1 || {
        tail -20 "$work/debootstrap.log" >&2
        fail "debootstrap failed (log: $work/debootstrap.log)"
    }
    # A system as Debian's installer leaves it: the release with its updates and security.
    cat >"$base/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
SOURCES
    # Nothing a package installs may start a service inside the root.
    printf '#!/bin/sh\nexit 101\n' >"$base/usr/sbin/policy-rc.d"
    chmod 755 "$base/usr/sbin/policy-rc.d"
    rm -rf "$base/var/cache/apt/archives"/*.deb
    tar -C "$base" --numeric-owner -cf "$tarball.part" .
    mv "$tarball.part" "$tarball"
    rm -rf --one-file-system "$base"
fi
mkdir -p "$root"
tar -C "$root" --numeric-owner -xf "$tarball"
mount -t proc proc "$root/proc" ||
    fail "cannot mount /proc in the root (a container without the right to mount?)"
mount --bind "$cache/archives" "$root/var/cache/apt/archives" ||
    fail "cannot mount the download cache in the root"

# The names apt looks up resolve as they do on this machine now, not when the tarball was made.
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
cp "$build/$deb" "$root/tmp/"
games_before=$(in_root sh -c 'find /usr/games /usr/share/games 2>/dev/null; true' | sort)
echo "package test: apt-get install ./$deb"
in_root apt-get update >"$work/apt.log" 2>&1 || {
    tail -20 "$work/apt.log" >&2
    fail "apt-get update failed in the root"
}
in_root sh -c "cd /tmp && apt-get install -y ./$deb" >>"$work/apt.log" 2>&1 || {
    tail -20 "$work/apt.log" >&2
    fail "apt-get install ./$deb failed in the root"
}
in_root dpkg -L brimselzaplex >"$work/files"
for f in /usr/games/brimselzaplex /usr/share/games/brimselzaplex/brimsel.zaplex \
    /usr/share/applications/brimselzaplex.desktop /usr/share/man/man6/brimselzaplex.6.gz \
    /usr/share/doc/brimselzaplex/copyright /usr/share/icons/hicolor/48x48/apps/brimselzaplex.png; do
    grep -qx "$f" "$work/files" || fail "the package holds no $f"
done

echo "package test: playing in the root"
# From / and as the program is on PATH: it finds its data from where it is installed.
in_root sh -c 'cd / && brimselzaplex --check' >"$work/check.log" 2>&1 || {
    cat "$work/check.log" >&2
    fail "brimselzaplex --check failed in the root"
}
in_root sh -c 'cd / && mkdir -p /tmp/shots &&
    brimselzaplex --headless --fps 10 --quick-start --size 320x180 --shots 0:20.000 --out /tmp/shots' \
    >"$work/shot.log" 2>&1 || {
    cat "$work/shot.log" >&2
    fail "a headless shot failed in the root"
}
shot="$root/tmp/shots/shot_20000.png"
[ -f "$shot" ] || fail "the headless run wrote no shot_20000.png"
[ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "shot_20000.png is no PNG file"
# The header's width and height, 4 bytes each from byte 16.
[ "$(od -An -tx1 -j16 -N8 "$shot" | tr -d ' \n')" = 00000140000000b4 ] ||
    fail "shot_20000.png is not 320x180"
in_root sh -c 'cd /tmp && brimselzaplex --video /tmp/show.mp4 --size 320x180 --fps 30 \
    --from 0:20.000 --to 0:22.000' >"$work/video.log" 2>&1 || {
    cat "$work/video.log" >&2
    fail "a two-second --video failed in the root"
}
streams=$(in_root ffprobe -v error -show_entries stream=codec_type -of csv=p=0 /tmp/show.mp4 |
    sort | tr '\n' ' ')
[ "$streams" = "audio video " ] || fail "show.mp4 holds streams '$streams', not audio and video"
duration=$(in_root ffprobe -v error -show_entries format=duration -of csv=p=0 /tmp/show.mp4)
awk -v d="$duration" 'BEGIN { exit !(d >= 1.9 && d <= 2.2) }' ||
    fail "show.mp4 lasts $duration s, not 2"

echo "package test: apt-get purge brimselzaplex"
in_root apt-get purge -y brimselzaplex >>"$work/apt.log" 2>&1 || {
    tail -20 "$work/apt.log" >&2
    fail "apt-get purge failed in the root"
}
# A file of the package must be gone; a folder may stay only as another package's.
left=""
while read -r path; do
    if [ -e "$root$path" ] || [ -L "$root$path" ]; then
        if [ ! -d "$root$path" ] || ! in_root dpkg -S "$path" </dev/null >/dev/null 2>&1; then
            left="$left $path"
        fi
    fi
done <"$work/files"
[ -z "$left" ] || fail "left after the purge:$left"
games_after=$(in_root sh -c 'find /usr/games /usr/share/games 2>/dev/null; true' | sort)
[ "$games_before" = "$games_after" ] ||
    fail "the purge left under /usr/games or /usr/share/games: $games_after"

unmount_all
rm -rf --one-file-system "$root"
echo "package test: installed, played and purged $deb"
