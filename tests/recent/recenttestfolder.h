#pragma once

// A fresh temporary folder that serves as the program folder for one test,
// with helpers to put files in it and read "QUILLET.ini" back.

#include "files/textfile.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class RecentFolderTest : public ::testing::Test
{
protected:
    void SetUp() override { quillet::files::SetProgramFolderForTesting(folder); }

    void TearDown() override
    {
        quillet::files::SetProgramFolderForTesting("");
    }

    // Writes bytes to name in the folder; returns the file's path.
    std::string writeFile(const std::string &name, const std::string &bytes) { return temp.write(name, bytes); }

    void writeSettings(const std::string &bytes) { writeFile("QUILLET.ini", bytes); }

    // Returns the settings file's bytes ("<missing>" when there is none).
    std::string settings() const { return TempFolder::read(folder + "QUILLET.ini"); }

    // Returns the settings bytes the editor writes for paths.
    static std::string settingsFor(const std::vector<std::string> &paths)
    {
        std::string bytes;
        for (const std::string &p : paths)
            bytes += "FilePass=" + p + "\r\n";
        return bytes;
    }

    TempFolder temp;
    const std::string folder = temp.folder(); // "/" at the end
};
