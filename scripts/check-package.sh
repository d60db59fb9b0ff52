#!/usr/bin/env bash
# Builds the Debian package and proves it on this machine: lintian finds no
# error or warning; after dpkg -i the editor starts offscreen with a file,
# remembers it for a normal user and exits by itself; fxtconv and its manual
# page work; the desktop knows ".fxt" files and opens them with the installed
# entry; dpkg --purge then leaves none of the package's files behind.
# Needs root (or sudo) for dpkg.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
fail() { echo "check-package: $*" >&2; exit 1; }

if dpkg-query -W -f='${Status}' quillet 2>/dev/null | grep -q "installed"; then
  fail "a quillet package is installed already; remove it first (dpkg --purge quillet)"
fi

deb=$(scripts/build-deb.sh | tail -n 1)
[ -f "$deb" ] || fail "no package was built"
echo "-- built $deb"

echo "-- lintian"
lintian --fail-on error,warning "$deb" 2> >(grep -v "running with root privileges" >&2)

work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" = 1 ]; then $SUDO dpkg --purge quillet >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# dpkg waits for no one: retry while another package tool holds its lock.
dpkg_run() {
  local tries=0
  until $SUDO dpkg "$@" >"$work/dpkg.log" 2>&1; do
    if grep -q "lock" "$work/dpkg.log" && [ $((tries += 1)) -lt 30 ]; then sleep 2; continue; fi
    cat "$work/dpkg.log" >&2
    return 1
  done
}

dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | grep -v '/$' > "$work/files"

echo "-- dpkg -i"
installed=1
dpkg_run -i "$deb"
while read -r f; do [ -e "$f" ] || fail "$f was not installed"; done < "$work/files"
[ "$(command -v quillet)" = /usr/bin/quillet ] || fail "quillet is not on PATH"

echo "-- the editor, offscreen, as a normal user"
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then user=nobody; fi
mkdir -p "$work/home" "$work/texts"
printf 'KEY1 Hello\r\nKEY2 World\r\n' > "$work/texts/Some texts.fxt"
chmod 755 "$work" "$work/texts"
[ "$user" = "$(id -un)" ] || chown "$user" "$work/home"
as_user() {
  if [ "$user" = "$(id -un)" ]; then env "$@"; else runuser -u "$user" -- env "$@"; fi
}
set +e
as_user HOME="$work/home" QT_QPA_PLATFORM=offscreen QUILLET_EXIT_AFTER_STARTUP=1 \
  timeout 60 quillet "$work/texts/Some texts.fxt" > "$work/quillet.log" 2>&1
rc=$?
set -e
[ "$rc" -eq 0 ] || { cat "$work/quillet.log" >&2; fail "the installed editor exited with $rc"; }
ini="$work/home/.config/quillet/QUILLET.ini"
[ "$(cat "$ini" 2>/dev/null)" = $'FilePass='"$work/texts/Some texts.fxt"$'\r' ] \
  || fail "the recent list in $ini does not name the file"

echo "-- fxtconv and the manual pages"
fxtconv --help | grep -q "^Usage:" || fail "fxtconv --help"
# The shipped font map is found: a round trip gives the text back.
[ "$(as_user HOME="$work/home" fxtconv decode "$work/texts/Some texts.fxt")" = $'KEY1 Hello\nKEY2 World' ] \
  || fail "fxtconv decode"
man -l /usr/share/man/man1/fxtconv.1.gz 2>&1 | grep -Eq "fxtconv +- +convert FXT" || fail "man -l fxtconv.1.gz"
MANPAGER=cat man fxtconv 2>&1 | grep -q "EXIT STATUS" || fail "man fxtconv"
MANPAGER=cat man quillet 2>&1 | grep -q "QUILLET.ini" || fail "man quillet"

echo "-- the desktop: entry, metainfo, icon, file type and default handler"
desktop-file-validate /usr/share/applications/org.quillet.Quillet.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.quillet.Quillet.metainfo.xml >/dev/null \
  || fail "appstreamcli validate"
for size in 16x16 32x32 48x48 128x128 scalable; do
  ls /usr/share/icons/hicolor/$size/apps/org.quillet.Quillet.* >/dev/null || fail "no $size icon"
done
mime() {
  as_user HOME="$work/home" XDG_CURRENT_DESKTOP=X-Generic XDG_DATA_DIRS=/usr/local/share:/usr/share \
    xdg-mime "$@"
}
type=$(mime query filetype "$work/texts/Some texts.fxt")
[ "$type" = application/x-quillet-fxt ] || fail "xdg-mime names the type \"$type\""
handler=$(mime query default application/x-quillet-fxt)
[ "$handler" = org.quillet.Quillet.desktop ] || fail "xdg-mime names the handler \"$handler\""

echo "-- dpkg --purge"
dpkg_run --purge quillet
installed=0
while read -r f; do [ ! -e "$f" ] || fail "$f is left behind"; done < "$work/files"
dpkg-query -W quillet >/dev/null 2>&1 && fail "dpkg still knows the package"
[ ! -e /usr/share/mime/application/x-quillet-fxt.xml ] || fail "the MIME database still knows the type"
! grep -qs "org.quillet.Quillet.desktop" /usr/share/applications/mimeinfo.cache \
  || fail "the desktop database still names the entry"
echo "-- the package installs, works and goes away cleanly"
