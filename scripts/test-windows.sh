#!/usr/bin/env bash
# Cross-builds the Windows parts (the core, fxtconv.exe and their suites)
# with mingw-w64, runs the suites under Wine in a fresh prefix, and checks
# that fxtconv.exe writes the same bytes as the Linux fxtconv.
#   Usage: [JOBS=N] scripts/test-windows.sh [--fxtconv-only] [LINUX_BUILD_FOLDER]   (default: build)
# --fxtconv-only builds fxtconv.exe alone and skips the suites: CI runs the
# same suites in the build with Qt (scripts/test-windows-qt.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
suites=1
if [ "${1:-}" = --fxtconv-only ]; then suites=0; shift; fi
linux_build=${1:-build}
JOBS=${JOBS:-$(nproc)}

cmake --preset windows-cross >/dev/null
if [ "$suites" = 1 ]; then
  cmake --build build-windows -j "$JOBS"
else
  cmake --build build-windows -j "$JOBS" --target fxtconv
fi

WINEPREFIX=$(mktemp -d)
work=$(mktemp -d)
cleanup() {
  wineserver -k 2>/dev/null || /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX" "$work"
}
trap cleanup EXIT
export WINEPREFIX WINEDEBUG=-all
WINE=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# The fresh prefix is made first: what Wine says while it makes one must
# not mix with the outputs compared below.
"$WINE" wineboot -i >/dev/null 2>&1
# A program that crashes ends with its failure at once: no crash dialog
# waiting for a click that never comes.
"$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
"$WINESERVER" -w
if [ "$suites" = 1 ]; then
  ctest --test-dir build-windows --output-on-failure --timeout 300
fi

# The same files through both programs, with the shipped map.
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
# Every byte value in texts, except the line ends and NUL that end a line
# or the text, plus tokens and names of every case.
lines = [b"# generated", b""]
body = bytes(b for b in range(1, 256) if b not in (0x0A, 0x0D))
for i in range(0, len(body), 16):
    lines.append(b"K%02d %s~n~%s" % (i // 16, body[i:i + 16], body[::-1][i:i + 16]))
lines += [b"lower \xe0\xe1\xe2 ~k~~PED_FIREWEAPON~", b"NONAME", b"A   three spaces"]
open(work + "/all.fxt", "wb").write(b"\r\n".join(lines) + b"\r\n")
PY
cp examples/sample.fxt examples/sample.txt examples/flawed.txt "$work/"
map=data/FONTS.dtf
compare() { # name, then the arguments for both programs
  local name=$1; shift
  local lrc=0 wrc=0
  "$linux_build/fxtconv" "$@" > "$work/$name.linux" 2>&1 || lrc=$?
  "$WINE" build-windows/fxtconv.exe "$@" > "$work/$name.windows" 2>&1 || wrc=$?
  if [ "$lrc" != "$wrc" ] || ! cmp -s "$work/$name.linux" "$work/$name.windows"; then
    echo "fxtconv.exe differs from fxtconv on: $* (exit $wrc, Linux $lrc)"
    diff <(od -c "$work/$name.linux") <(od -c "$work/$name.windows") | head -20
    exit 1
  fi
}
for f in all sample; do
  compare "decode-$f" decode --font-map "$map" "$work/$f.fxt"
  "$linux_build/fxtconv" decode --font-map "$map" "$work/$f.fxt" -o "$work/$f.txt"
  compare "encode-$f" encode --font-map "$map" "$work/$f.txt"
  compare "check-$f" check --font-map "$map" "$work/$f.fxt"
  compare "cyrillic-$f" decode --cyrillic --font-map "$map" "$work/$f.fxt"
done
compare check-text check --font-map "$map" --text "$work/flawed.txt"
# Written files, through -o, byte for byte.
"$linux_build/fxtconv" encode --font-map "$map" "$work/sample.txt" -o "$work/linux.fxt"
"$WINE" build-windows/fxtconv.exe encode --font-map "$map" "$work/sample.txt" -o "$work/windows.fxt"
cmp "$work/linux.fxt" "$work/windows.fxt"
# Built without libgettextpo, the po commands say so and exit 2.
wrc=0
"$WINE" build-windows/fxtconv.exe po export --font-map "$map" "$work/sample.fxt" > "$work/po.windows" 2>&1 || wrc=$?
if [ "$wrc" != 2 ] || ! grep -q "built without PO catalogue support" "$work/po.windows"; then
  echo "fxtconv.exe po export: exit $wrc, expected 2 and the reason"; cat "$work/po.windows"; exit 1
fi
echo "fxtconv.exe gives the same bytes as fxtconv"
