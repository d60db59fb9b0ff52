// fxtconv: decodes, encodes and checks FXT files from the command line.

#include "tools/fxtconv/commandline.h"

#include <cwchar>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>

namespace {

// The arguments as the system keeps them (UTF-16), in UTF-8 as the file
// layer takes paths: argv holds them in the ANSI code page, which loses
// characters outside it.
std::vector<std::string> utf8Arguments()
{
    std::vector<std::string> args;
    int count = 0;
    wchar_t **wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    for (int i = 1; wide && i < count; ++i) {
        const int units = static_cast<int>(std::wcslen(wide[i]));
        const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], units, nullptr, 0, nullptr, nullptr);
        std::string arg(static_cast<size_t>(n), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, wide[i], units, arg.data(), n, nullptr, nullptr);
        args.push_back(std::move(arg));
    }
    ::LocalFree(wide);
    return args;
}

} // namespace
#endif

int main(int argc, char **argv)
{
    std::ios::sync_with_stdio(false);
#ifdef _WIN32
    // The same bytes as on Linux: no CR added before LF, no Ctrl-Z taken
    // for the end of the input.
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    (void)argc;
    (void)argv;
    const std::vector<std::string> args = utf8Arguments();
#else
    const std::vector<std::string> args(argv + 1, argv + argc);
#endif
    return quillet::fxtconv::RunFxtconv(args, std::cin, std::cout, std::cerr);
}
