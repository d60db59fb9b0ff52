#pragma once

// What the tests of the safe replace share: a folder to save into, a cache
// folder for the copies of saves in place, limits that stand for the disk,
// and the flush seam put back after each test.

#include "files/platformerror.h"
#include "files/textfile.h"
#include "tests/support/envguard.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

class SafeWriteFixture : public ::testing::Test
{
protected:
    void TearDown() override { quillet::files::SetSyncForTesting(nullptr); }

    // Runs the write on disk and returns the error's message, or "" when it
    // worked.
    std::string writeError(const std::string &path, std::string_view bytes)
    {
        try {
            quillet::files::WriteFileSafely(path, bytes, &disk);
        } catch (const quillet::files::PlatformError &e) {
            return e.what();
        }
        return {};
    }

    TempFolder folder;
    TempFolder cache; // where a save in place keeps the old bytes
    EnvGuard cacheHome{"XDG_CACHE_HOME", cache.path().string()};
    quillet::files::IoLimits disk; // what writeError's writes spend
};
