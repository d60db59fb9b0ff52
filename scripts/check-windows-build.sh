#!/usr/bin/env bash
# Cross-builds the file association (shell/: the association logic, the platform
# selection and the Windows registry backend) for Windows with Debian's
# mingw-w64 compiler, links it into a small program, and fails on any error
# or warning. Independent of CMake; needs g++-mingw-w64-x86-64-posix.
#   Usage: scripts/check-windows-build.sh [output folder]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -ge 1 ]; then
  out="$1"
  mkdir -p "$out"
else
  out="$(mktemp -d)"
  trap 'rm -rf "$out"' EXIT
fi
CXX="${CXX_MINGW:-x86_64-w64-mingw32-g++-posix}"

cat > "$out/association_main.cpp" <<'CPP'
// Uses every entry point the main window calls.
#include "shell/fileassociation.h"
#include "shell/memoryregistry.h"
#include "files/platformerror.h"
#include "shell/windowsregistry.h"
#include <cstdio>
int main()
{
    using namespace quillet::shell;
    MemoryRegistry memory;
    RegisterAssociation(memory, RunningProgramPath());
    RemoveAssociation(memory);
    WindowsRegistry &platform = static_cast<WindowsRegistry &>(PlatformRegistry());
    (void)platform;
    std::printf("associated: %d\n", IsAssociated() ? 1 : 0);
    try {
        if (false) {
            RegisterAssociation();
            RemoveAssociation();
        }
    } catch (const quillet::files::PlatformError &e) {
        std::puts(e.what());
    }
    return 0;
}
CPP

flags=(-std=c++20 -Wall -Wextra -Werror -O2 -DUNICODE -D_UNICODE
       -I"$root")
sources=("$root/shell/association.cpp" "$root/shell/platformregistry.cpp"
         "$root/shell/memoryregistry.cpp" "$root/shell/windowsregistry.cpp"
         "$out/association_main.cpp")

objects=()
for src in "${sources[@]}"; do
  obj="$out/$(basename "${src%.cpp}").o"
  "$CXX" "${flags[@]}" -c "$src" -o "$obj"
  objects+=("$obj")
done
"$CXX" -static -o "$out/association_check.exe" "${objects[@]}" -ladvapi32 -lshell32
echo "Windows build of shell/ OK"
