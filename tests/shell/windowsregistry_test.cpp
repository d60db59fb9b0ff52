// The association against the real Windows registry (under Wine in CI):
// register, check, read every value back, unregister.

#include <gtest/gtest.h>

#include "files/textfile.h"
#include "shell/fileassociation.h"
#include "shell/windowsregistry.h"

#include <windows.h>

#include <optional>
#include <string>

using namespace quillet::shell;

namespace {

// Returns the default value of a key under HKEY_CLASSES_ROOT, or nothing
// when the key or its value is missing.
std::optional<std::wstring> defaultValue(const std::wstring &key)
{
    // Room for 1024 wide characters with the terminator. A longer value makes the call fail and is
    // then returned as nothing, just like a missing one.
    wchar_t buffer[1024];
    // The size goes in as bytes, not characters.
    DWORD size = sizeof buffer;
    DWORD type = 0;
    // The null value name selects the key's default value. Any type is accepted here, so the type
    // test below decides: a value that is not a plain string also gives nothing.
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_ANY, &type, buffer, &size) != ERROR_SUCCESS)
        return std::nullopt;
    if (type != REG_SZ)
        return std::nullopt;
    // RegGetValueW ends string data with a null, so the buffer can be read as a C string without
    // using the size.
    return std::wstring(buffer);
}

// Needed beside defaultValue, which cannot tell a key without a value from a key that is absent. A
// key that cannot be opened for reading counts as absent.
bool keyExists(const std::wstring &key)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

// Works on the real classes root, so both keys are deleted before each test as well as after it;
// leftovers of an interrupted run would otherwise make the first IsAssociated check fail. Earlier
// contents of the two keys are not restored. Deleting a key that is absent just returns an error
// code, which is ignored.
class WindowsRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L".fxt");
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Quillet_File");
    }
    void TearDown() override
    {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L".fxt");
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Quillet_File");
    }

    // The platform's backend, registering a program named in Cyrillic.
    const FileAssociation association{PlatformRegistry(), "C:\\Tools\\\xD1\x80\xD0\xB5\xD0\xB4.exe"}; // "ред", UTF-8
};

} // namespace

TEST_F(WindowsRegistryTest, RegisterWritesTheFiveValuesAndRemoveTakesExtensionAway)
{
    EXPECT_FALSE(association.IsAssociated());
    association.Register();
    EXPECT_TRUE(association.IsAssociated());

    // The same path as the fixture's, now in UTF-16: the bytes D1 80 there are the single
    // character U+0440 here. A backend that passed the bytes on unconverted would fail the command
    // and icon checks.
    const std::wstring program = L"C:\\Tools\\\u0440\u0435\u0434.exe";
    EXPECT_EQ(defaultValue(L".fxt"), L"Quillet_File");
    EXPECT_EQ(defaultValue(L"Quillet_File"), L"Quillet (Rus)");
    EXPECT_FALSE(defaultValue(L"Quillet_File\\Shell").has_value());
    EXPECT_EQ(defaultValue(L"Quillet_File\\Shell\\Open"), L"&Open");
    EXPECT_EQ(defaultValue(L"Quillet_File\\Shell\\Open\\command"), L"\"" + program + L"\" \"%1\"");
    EXPECT_EQ(defaultValue(L"Quillet_File\\DefaultIcon"), program + L",0");

    association.Remove();
    EXPECT_FALSE(association.IsAssociated());
    EXPECT_FALSE(keyExists(L".fxt"));
    // The program's own key stays.
    EXPECT_EQ(defaultValue(L"Quillet_File"), L"Quillet (Rus)");
}

TEST_F(WindowsRegistryTest, RegisteringOverAnotherProgramKeepsItsOtherValues)
{
    HKEY ext = nullptr;
    // Creating the subkey also creates .fxt above it.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L".fxt\\OpenWithList", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &ext, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(ext);
    // Sets the default value of .fxt; the function ignores the size argument for strings, so 0 is
    // fine.
    ASSERT_EQ(RegSetValueW(HKEY_CLASSES_ROOT, L".fxt", REG_SZ, L"Other.File", 0), ERROR_SUCCESS);
    EXPECT_TRUE(association.IsAssociated());

    association.Register();
    association.Register(); // twice gives the same state
    EXPECT_EQ(defaultValue(L".fxt"), L"Quillet_File");
    EXPECT_TRUE(keyExists(L".fxt\\OpenWithList"));

    association.Remove();
    // Removal takes the whole extension key, including the subkey that was there before
    // registering.
    EXPECT_FALSE(keyExists(L".fxt\\OpenWithList"));
    EXPECT_FALSE(keyExists(L".fxt"));
}

TEST_F(WindowsRegistryTest, RunningProgramPathIsThisTestProgram)
{
    const std::string path = quillet::files::RunningProgramPath();
    // With fewer than four characters the subtraction below would wrap around and substr would
    // throw.
    ASSERT_GE(path.size(), 4u);
    EXPECT_EQ(path.substr(path.size() - 4), ".exe");
    // A backslash shows that the result includes a folder and is not just the bare file name.
    EXPECT_NE(path.find('\\'), std::string::npos);
}
