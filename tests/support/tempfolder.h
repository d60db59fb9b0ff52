#pragma once

// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes away, even where a test took away
// write access.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class TempFolder
{
public:
    // Creates the folder; throws std::runtime_error when it cannot.
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    // Returns the folder.
    const std::filesystem::path &path() const { return m_path; }

    // Returns the folder with "/" at the end, as a program folder is given.
    std::string folder() const { return m_path.string() + "/"; }

    // Returns the path of name in the folder (the file need not exist).
    std::string file(const std::string &name) const { return (m_path / name).string(); }

    // Writes bytes to name in the folder, replacing what was there; returns
    // the file's path. Throws std::runtime_error when the file cannot be
    // written.
    std::string write(const std::string &name, std::string_view bytes) const;

    // Returns the bytes of a file, or "<missing>" when it is no regular file
    // or cannot be read to its end, so that a missing file never passes for
    // an empty one.
    static std::string read(const std::string &path);

    // Returns the names of the entries in the folder, sorted.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path m_path;
};
