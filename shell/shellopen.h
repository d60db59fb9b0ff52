#pragma once

// Opening an address as the Windows shell opens it: a web address in the
// browser, a file with the program its type names. Standard library and
// Windows API only. Windows only; elsewhere the desktop's own handler opens
// addresses.

#ifdef _WIN32

#include <string>

namespace quillet::shell {

// Hands address (UTF-8) to the shell with the verb "open", no parameters
// and no working folder, shown as a normal window owned by ownerWindow (a
// window handle, HWND, or null). Reports nothing: the shell's answer is not
// looked at, and an address that is not valid UTF-8 opens nothing.
void OpenWithShell(const std::string &address, void *ownerWindow);

} // namespace quillet::shell

#endif // _WIN32
