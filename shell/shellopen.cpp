// ShellExecuteW with the "open" verb.

#ifdef _WIN32

#include "shell/shellopen.h"

#include "files/widetext.h"

#include <windows.h>
#include <shellapi.h>

namespace quillet::shell {

void OpenWithShell(const std::string &address, void *ownerWindow)
{
    std::wstring wide;
    // ShellExecuteW takes wide text, so the address is converted first; a failed conversion
    // returns before the shell is asked to open anything.
    if (!files::WideFromUtf8(address, wide))
        return;
    ::ShellExecuteW(static_cast<HWND>(ownerWindow), L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace quillet::shell

#endif // _WIN32
