#pragma once

// A temporary folder for fault-injection tests, with the faults a disk can
// show: a read-only folder, a small file system that fills up, and the
// limits that make a write given them fail part-way. Everything is undone
// when the folder goes away, so a failed test leaves no read-only or
// mounted folder behind.

#include "files/textfile.h"
#include "tests/support/tempfolder.h"

#include <filesystem>
#include <string>

#include <sys/mount.h>
#include <unistd.h>

namespace reliability {

class FaultFolder : public TempFolder
{
public:
    ~FaultFolder()
    {
        if (m_mounted)
            ::umount2(path().c_str(), MNT_DETACH);
    }

    // Makes the folder read-only. Returns false when permissions do not
    // hold for this user (root).
    bool makeReadOnly()
    {
        if (::geteuid() == 0)
            return false;
        std::filesystem::permissions(path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        return true;
    }

    void makeWritable() { std::filesystem::permissions(path(), std::filesystem::perms::owner_all); }

    // The disk as the writes given it see it: set writable to make it fill
    // up part-way.
    quillet::files::IoLimits disk;

    // Mounts a file system of the given size on the folder (empty at first).
    // Returns false when mounting is not possible here.
    bool mountSmallDisk(int kilobytes)
    {
        const std::string options = "size=" + std::to_string(kilobytes) + "k";
        if (::mount("tmpfs", path().c_str(), "tmpfs", 0, options.c_str()) != 0)
            return false;
        m_mounted = true;
        return true;
    }

private:
    bool m_mounted = false;
};

} // namespace reliability
