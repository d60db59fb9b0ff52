#!/usr/bin/env bash
# The editor itself on Windows: cross-builds everything with mingw-w64 and
# the Qt for Windows of an archive (preset windows-qt, build-windows-qt/),
# runs every suite under Wine in a fresh prefix on a virtual X display,
# makes the portable zip (and, with makensis, the installer), and drives the
# real quillet.exe from the zip once: a file opened from the command line
# shows its texts in Cyrillic, an edit saved with Ctrl+S gives the bytes the
# Linux editor writes for the same edit, and the association item writes
# and removes its keys in Wine's registry. The installer is installed and
# uninstalled silently, and nothing of it may be left.
#   Usage: [JOBS=N] [QUILLET_QT_WINDOWS_ARCHIVE=FILE] scripts/test-windows-qt.sh [LINUX_BUILD_FOLDER]
# LINUX_BUILD_FOLDER (default build) holds the Linux editor and fxtconv.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
linux_build=$(realpath "${1:-build}")
JOBS=${JOBS:-$(nproc)}

if [ -z "${QUILLET_QT_WINDOWS_ARCHIVE:-}" ]; then
  for candidate in ../shared/windows/qt6-mingw-6.4.2.tar.xz /work/shared/windows/qt6-mingw-6.4.2.tar.xz; do
    if [ -f "$candidate" ]; then QUILLET_QT_WINDOWS_ARCHIVE=$(realpath "$candidate"); break; fi
  done
fi
if [ ! -f "${QUILLET_QT_WINDOWS_ARCHIVE:-}" ]; then
  echo "No Qt for Windows: set QUILLET_QT_WINDOWS_ARCHIVE to qt6-mingw-6.4.2.tar.xz" >&2
  exit 1
fi
export QUILLET_QT_WINDOWS_ARCHIVE
for program in "$linux_build/quillet" "$linux_build/fxtconv"; do
  [ -x "$program" ] || { echo "$program is missing: build the Linux editor first" >&2; exit 1; }
done

cmake --preset windows-qt >/dev/null
cmake --build build-windows-qt -j "$JOBS"

work=$(mktemp -d)
WINE=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)
pids=()
cleanup() {
  WINEPREFIX=$work/prefix "$WINESERVER" -k 2>/dev/null || true
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export WINEDEBUG=-all

# A virtual X display with a window manager, on a free display number.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
openbox >/dev/null 2>&1 &
pids+=($!)

# A fresh prefix, made before the suites start so that none of them races
# its creation.
export WINEPREFIX=$work/prefix
"$WINE" wineboot -i >/dev/null 2>&1
# A program that crashes ends with its failure at once: no crash dialog
# waiting for a click that never comes.
"$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
"$WINESERVER" -w

echo "== the suites under Wine"
ctest --test-dir build-windows-qt -j "$JOBS" --output-on-failure --timeout 600

echo "== the portable zip"
(cd build-windows-qt && cpack -G ZIP >/dev/null)
zip=build-windows-qt/quillet-1.0-windows-x64.zip
unzip -q "$zip" -d "$work/portable"
program_folder=$work/portable/quillet-1.0-windows-x64
# Only what the programs need: no Qt module, plugin or DLL beyond them.
listing=$(cd "$program_folder" && find . -type f | sort | tr '\n' ' ')
expected="./FONTS.dtf ./LICENSE.txt ./Qt6Core.dll ./Qt6Gui.dll ./Qt6Widgets.dll ./README.txt ./fxtconv.exe \
./libgcc_s_seh-1.dll ./libstdc++-6.dll ./libwinpthread-1.dll ./platforms/qwindows.dll ./quillet.exe \
./styles/qwindowsvistastyle.dll "
if [ "$listing" != "$expected" ]; then
  echo "The zip holds: $listing"; echo "expected:      $expected"; exit 1
fi

# ---- The real editor, driven as a person drives it ----

# Waits up to 20 s for a window named exactly name; prints its id.
window_named() {
  local name=$1 id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  echo "no window named \"$name\"" >&2
  return 1
}

keys() { xdotool key --delay 100 "$@"; sleep 0.3; }

# Returns the text of the focused cell editor, through the clipboard.
cell_text() {
  keys ctrl+a ctrl+c
  sleep 0.5
  xclip -o -selection clipboard
}

# Types into the focused cell: its text replaced by ASCII keys, then
# Cyrillic pasted (as it comes from another program).
edit_cell() {
  keys ctrl+a
  xdotool type --delay 60 "Hi there"
  printf ' Ура ёж' | xclip -selection clipboard -i
  sleep 0.3
  keys ctrl+v
}

# Waits until the window's caption is name (the unsaved-work mark gone).
caption_becomes() {
  local window=$1 name=$2
  for _ in $(seq 100); do
    [ "$(xdotool getwindowname "$window")" = "$name" ] && return 0
    sleep 0.1
  done
  echo "the caption stayed \"$(xdotool getwindowname "$window")\", not \"$name\"" >&2
  return 1
}

# Waits up to 20 s for process pid to end.
ends() {
  for _ in $(seq 200); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  echo "the editor did not close" >&2
  return 1
}

reg_value() { # key: prints its default value, or nothing when it is missing
  "$WINE" reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p'
}

expect() { # what, expected, actual
  if [ "$2" != "$3" ]; then
    echo "$1: \"$3\", expected \"$2\"" >&2
    exit 1
  fi
}

# The texts as the Linux tools decode them: what the table must show.
intro=$("$linux_build/fxtconv" decode --font-map data/FONTS.dtf examples/sample.fxt | sed -n 's/^INTRO //p')
help=$("$linux_build/fxtconv" decode --font-map data/FONTS.dtf examples/sample.fxt | sed -n 's/^HELP1 //p')

echo "== quillet.exe from the zip, under Wine"
mkdir -p "$work/windows" "$work/linux"
cp examples/sample.fxt "$work/windows/sample.fxt"
cp examples/sample.fxt "$work/linux/sample.fxt"
windows_file=$("$WINE" winepath -w "$work/windows/sample.fxt" 2>/dev/null | tr -d '\r')
(cd "$program_folder" && exec "$WINE" quillet.exe "$windows_file") &
editor=$!
window=$(window_named sample.fxt)
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
sleep 1
keys Tab # from the name to the text of the first row
expect "INTRO as the table shows it" "$intro" "$(cell_text)"
keys ctrl+Down # the last row
expect "HELP1 as the table shows it" "$help" "$(cell_text)"
keys ctrl+Up
edit_cell
expect "INTRO once edited" "Hi there Ура ёж" "$(cell_text)"
keys ctrl+s
caption_becomes "$window" sample.fxt

# Edit > " files association", on and then off (the fourth item of the menu).
program_path=$("$WINE" winepath -w "$program_folder/quillet.exe" 2>/dev/null | tr -d '\r')
keys alt Right Down Down Down Down Return
expect ".fxt" "Quillet_File" "$(reg_value 'HKCR\.fxt')"
expect "the open command" "\"$program_path\" \"%1\"" "$(reg_value 'HKCR\Quillet_File\Shell\Open\command')"
expect "the icon" "$program_path,0" "$(reg_value 'HKCR\Quillet_File\DefaultIcon')"
keys alt Right Down Down Down Down Return
if "$WINE" reg query 'HKCR\.fxt' >/dev/null 2>&1; then echo "unticked, .fxt is still there" >&2; exit 1; fi
expect "Quillet_File once .fxt is gone" "Quillet (Rus)" "$(reg_value 'HKCR\Quillet_File')"
keys ctrl+q
ends "$editor"
expect "QUILLET.ini beside the program" "FilePass=$windows_file" "$(tr -d '\r' < "$program_folder/QUILLET.ini")"

echo "== the Linux editor, the same keys"
mkdir -p "$work/linux-program"
cp "$linux_build/quillet" "$repo/data/FONTS.dtf" "$work/linux-program/"
mkdir -m 700 "$work/runtime"
# Its own state and settings folders: no recovery journal or window layout
# that another run of the editor left in the user's folders comes in.
(cd "$work/linux" && QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime XDG_STATE_HOME=$work/state \
  XDG_CONFIG_HOME=$work/config exec "$work/linux-program/quillet" "$work/linux/sample.fxt") &
editor=$!
window=$(window_named sample.fxt)
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
sleep 1
keys Tab
edit_cell
keys ctrl+s
caption_becomes "$window" sample.fxt
keys ctrl+q
ends "$editor"

if ! cmp "$work/linux/sample.fxt" "$work/windows/sample.fxt"; then
  diff <(od -c "$work/linux/sample.fxt") <(od -c "$work/windows/sample.fxt") | head -20
  exit 1
fi
if cmp -s examples/sample.fxt "$work/windows/sample.fxt"; then
  echo "the edit was not saved" >&2; exit 1
fi
echo "quillet.exe saved the bytes the Linux editor saves"

if command -v makensis >/dev/null; then
  echo "== the installer: silent install and uninstall"
  (cd build-windows-qt && cpack -G NSIS >/dev/null)
  cp build-windows-qt/quillet-1.0-windows-x64.exe "$work/setup.exe"
  find "$WINEPREFIX/drive_c" | sort > "$work/files-before"
  (cd "$work" && "$WINE" setup.exe /S)
  "$WINESERVER" -w
  user=$(id -un)
  appdata=$WINEPREFIX/drive_c/users/$user/AppData
  installed=$appdata/Local/Programs/Quillet
  for f in quillet.exe fxtconv.exe Qt6Core.dll platforms/qwindows.dll FONTS.dtf Uninstall.exe; do
    [ -f "$installed/$f" ] || { echo "not installed: $f" >&2; exit 1; }
  done
  [ -f "$appdata/Roaming/Microsoft/Windows/Start Menu/Programs/Quillet (Rus).lnk" ] \
    || { echo "no Start-menu entry" >&2; exit 1; }
  # The installed editor starts, opens a file and lists it beside itself.
  (cd "$installed" && QUILLET_EXIT_AFTER_STARTUP=1 "$WINE" quillet.exe "$windows_file")
  expect "the installed editor's recent list" "FilePass=$windows_file" "$(tr -d '\r' < "$installed/QUILLET.ini")"
  (cd "$work" && "$WINE" 'C:\users\'"$user"'\AppData\Local\Programs\Quillet\Uninstall.exe' /S)
  "$WINESERVER" -w
  # Allowed to stay: the folder for programs of the user alone, which the
  # system keeps, and the uninstaller's own copy in the temporary folder,
  # which it has the system delete at the next restart.
  find "$WINEPREFIX/drive_c" | grep -v -e "/AppData/Local/Programs\$" -e "/Temp/~nsu[^/]*\.tmp\(/Un\.exe\)\?\$" \
    | sort > "$work/files-after"
  if ! diff "$work/files-before" "$work/files-after"; then
    echo "the uninstaller left or removed the files above" >&2; exit 1
  fi
  if "$WINE" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillet' >/dev/null 2>&1; then
    echo "the uninstaller left its entry in the list of programs" >&2; exit 1
  fi
  echo "installed, started, uninstalled: nothing left"
fi
