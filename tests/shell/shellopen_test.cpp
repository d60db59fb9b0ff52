// Addresses opened by the Windows shell (under Wine in CI): a scheme of the
// test's own, registered under HKEY_CLASSES_ROOT with a command that writes
// what it was given into a file, so the address the shell passed on is seen.

#include <gtest/gtest.h>

#include "shell/shellopen.h"
#include "tests/support/tempfolder.h"

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

const wchar_t *const kScheme = L"quillet-shell-test";

std::wstring wide(const std::string &utf8)
{
    std::wstring w(utf8.size(), L'\0');
    w.resize(static_cast<size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), static_cast<int>(w.size()))));
    return w;
}

bool setDefault(const std::wstring &key, const std::wstring &value)
{
    return RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)))
           == ERROR_SUCCESS;
}

// Returns the file's bytes once it has them, or "" after ten seconds.
std::string waitForBytes(const std::string &path)
{
    for (int i = 0; i < 500; ++i) {
        const std::string bytes = TempFolder::read(path);
        if (bytes != "<missing>" && !bytes.empty())
            return bytes;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

class ShellOpen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, kScheme);
        // cmd's "echo" writes the address the shell substituted for %1.
        const std::wstring command = L"cmd.exe /c echo %1>\"" + wide(folder.file("opened.txt")) + L"\"";
        if (!setDefault(kScheme, L"URL:Quillet shell test") || !setDefault(std::wstring(kScheme) + L"\\shell\\open\\command", command))
            GTEST_SKIP() << "the classes root cannot be written here";
        RegSetKeyValueW(HKEY_CLASSES_ROOT, kScheme, L"URL Protocol", REG_SZ, L"", sizeof(wchar_t));
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CLASSES_ROOT, kScheme); }

    TempFolder folder;
};

} // namespace

TEST_F(ShellOpen, AnAddressGoesToTheProgramItsSchemeNames)
{
    quillet::shell::OpenWithShell("quillet-shell-test:page-1", nullptr);
    EXPECT_EQ(waitForBytes(folder.file("opened.txt")), "quillet-shell-test:page-1\r\n");
}
