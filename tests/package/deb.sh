#!/bin/bash
# The Debian package: built by cpack from the build tree, its dependencies computed from the
# binaries, its files where a desktop expects them (desktop entry and AppStream metadata that
# validate, the icon at every size, the man page), installed into a scratch root with dpkg,
# started from there (headless comparison and a window under the X server), and purged without
# leaving a file behind.
#   deb.sh <build dir> <version> <artifact dir>
set -u
build=$(realpath "$1")
version=$2
artifacts=$3
mkdir -p "$artifacts"
work=$(mktemp -d)
app_pid=""
trap '[ -n "$app_pid" ] && kill $app_pid 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "package: $*"
  exit 1
}

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out") >"$artifacts/package-cpack.log" 2>&1 ||
  { cat "$artifacts/package-cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/quillo_"$version"_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no quillo_${version}_*.deb was built: $(ls "$work/out")"

# Dependencies come from dpkg-shlibdeps, so the GUI and document libraries are named.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libgtk-4-1 libwebkitgtk-6.0-4 libpoppler 'libc6 '; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"

# Installed into a scratch root with its own dpkg database.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg_root() { dpkg --root="$root" --log=/dev/null --force-not-root --force-depends "$@"; }
dpkg_root -i "$deb" >"$artifacts/package-dpkg.log" 2>&1 || { cat "$artifacts/package-dpkg.log"; fail "dpkg -i failed"; }

share=$root/usr/share
expected=(
  usr/bin/quillo usr/bin/quillo-bridge usr/lib/quillo/quillo-app usr/lib/quillo/quillo-compare
  usr/share/applications/com.quillo.app.desktop usr/share/metainfo/com.quillo.app.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/com.quillo.app.svg usr/share/man/man1/quillo.1.gz
)
for size in 16 24 32 48 64 128 256 512; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/com.quillo.app.png")
done
for file in "${expected[@]}"; do
  [ -s "$root/$file" ] || fail "missing /$file"
done
[ "$(identify -format '%w' "$share/icons/hicolor/48x48/apps/com.quillo.app.png")" = 48 ] ||
  fail "the 48x48 icon is not 48 pixels wide"
desktop-file-validate "$share/applications/com.quillo.app.desktop" || fail "desktop entry does not validate"
grep -qx 'Exec=quillo %F' "$share/applications/com.quillo.app.desktop" || fail "Exec is not 'quillo %F'"
appstreamcli validate --no-net --pedantic "$share/metainfo/com.quillo.app.metainfo.xml" >"$artifacts/package-appstream.log" 2>&1 ||
  { cat "$artifacts/package-appstream.log"; fail "AppStream metadata does not validate"; }
zcat "$share/man/man1/quillo.1.gz" | grep -q '^\.SH EXIT STATUS' || fail "the man page lacks its sections"

# The installed command line finds its app and compares without a display.
"$root/usr/bin/quillo" --version | grep -qx "quillo $version" || fail "installed quillo --version"
printf 'a\nb\n' >"$work/one.txt"
printf 'a\nc\n' >"$work/two.txt"
env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/quillo" compare "$work/one.txt" "$work/two.txt" \
  --report "$work/r.md"
[ $? -eq 1 ] && grep -q '^## ' "$work/r.md" || fail "installed quillo compare"
# Other families are compared by the installed quillo-compare.
printf 'a,b\n1,2\n' >"$work/one.csv"
printf 'a,b\n1,3\n' >"$work/two.csv"
env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/quillo" compare "$work/one.csv" "$work/two.csv" \
  --report "$work/t.md"
[ $? -eq 1 ] && grep -q '^## Sheet1!B2$' "$work/t.md" || fail "installed quillo compare of tables"

# The installed app starts and shows its window.
if [ -n "${DISPLAY:-}" ]; then
  HOME=$work XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config \
    WEBKIT_DISABLE_COMPOSITING_MODE=1 NO_AT_BRIDGE=1 "$root/usr/bin/quillo" >"$artifacts/package-app.log" 2>&1 &
  app_pid=$!
  window=""
  for _ in $(seq 1 60); do
    window=$(xdotool search --pid "$app_pid" --name '^Quillo · 织痕$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.5
  done
  [ -n "$window" ] || { cat "$artifacts/package-app.log"; fail "the installed app opened no window"; }
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null
  app_pid=""
fi

# Purging removes every file the package brought.
dpkg_root --purge quillo >>"$artifacts/package-dpkg.log" 2>&1 || fail "dpkg --purge failed"
left=$(find "$root/usr" -type f 2>/dev/null)
[ -z "$left" ] || fail "files left after purge: $left"
echo "package: ok ($(basename "$deb"), $(du -h "$deb" | cut -f1))"
