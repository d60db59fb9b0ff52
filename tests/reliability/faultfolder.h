#pragma once

// A scratch folder for fault-injection tests, with the faults a disk can
// show: a read-only folder, a folder in the target's place, a small file
// system that fills up, and the write seam that fails part-way. Everything
// is undone when the fixture goes away, so a failed test leaves no
// read-only or mounted folder behind.

#include "textfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reliability {

namespace fs = std::filesystem;

class FaultFolder
{
public:
    FaultFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "quillet-fault-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
    }

    ~FaultFolder()
    {
        quillet::SetWriteBudgetForTesting(-1);
        if (m_mounted)
            ::umount2(m_root.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_root, ec);
    }

    FaultFolder(const FaultFolder &) = delete;
    FaultFolder &operator=(const FaultFolder &) = delete;

    // Returns the folder ("/" at the end).
    std::string folder() const { return m_root.string() + "/"; }
    std::string path(const std::string &name) const { return (m_root / name).string(); }

    // Returns the names in the folder, so a test can see that a failed write
    // left nothing behind.
    std::set<std::string> names() const
    {
        std::set<std::string> out;
        for (const auto &e : fs::directory_iterator(m_root))
            out.insert(e.path().filename().string());
        return out;
    }

    // Makes the folder read-only. Returns false when permissions do not
    // hold for this user (root).
    bool makeReadOnly()
    {
        if (::geteuid() == 0)
            return false;
        fs::permissions(m_root, fs::perms::owner_read | fs::perms::owner_exec);
        return true;
    }

    void makeWritable() { fs::permissions(m_root, fs::perms::owner_all); }

    // Mounts a file system of the given size on the folder (empty at first).
    // Returns false when mounting is not possible here.
    bool mountSmallDisk(int kilobytes)
    {
        std::string options = "size=" + std::to_string(kilobytes) + "k";
        if (::mount("tmpfs", m_root.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return false;
        m_mounted = true;
        return true;
    }

private:
    fs::path m_root;
    bool m_mounted = false;
};

// Returns the bytes of a file, or "<missing>" when it cannot be read.
inline std::string FileBytes(const std::string &path)
{
    std::string out;
    if (quillet::ReadFileBytes(path, out) != quillet::ReadStatus::Ok)
        return "<missing>";
    return out;
}

} // namespace reliability
