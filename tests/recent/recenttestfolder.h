#pragma once

// A fresh temporary folder that serves as the program folder for one test,
// with helpers to put files in it and read "QUILLET.ini" back.

#include "textfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

class RecentFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quillet-recent-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = std::string(pattern) + "/";
        quillet::SetProgramFolderForTesting(folder);
    }

    void TearDown() override
    {
        quillet::SetWriteBudgetForTesting(-1);
        quillet::SetProgramFolderForTesting("");
        std::error_code ec;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(folder, ec);
    }

    // Writes bytes to name in the folder; returns the file's path.
    std::string writeFile(const std::string &name, const std::string &bytes)
    {
        const std::string path = folder + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    void writeSettings(const std::string &bytes) { writeFile("QUILLET.ini", bytes); }

    // Returns the settings file's bytes ("<missing>" when there is none).
    std::string settings() const
    {
        std::string bytes;
        if (quillet::ReadFileBytes(folder + "QUILLET.ini", bytes) != quillet::ReadStatus::Ok)
            return "<missing>";
        return bytes;
    }

    // Returns the settings bytes the editor writes for paths.
    static std::string settingsFor(const std::vector<std::string> &paths)
    {
        std::string bytes;
        for (const std::string &p : paths)
            bytes += "FilePass=" + p + "\r\n";
        return bytes;
    }

    std::string folder;
};
