#pragma once

// A copy of a built program in a folder of its own, as a person installs
// it: with what it needs beside it to start.

#include <filesystem>
#include <string>

// Copies program into folder as name (".exe" added on Windows) and returns
// the copy's path. On Windows the DLLs and the plugin folders beside the
// program come along, as the portable package holds them. Throws
// std::filesystem::filesystem_error when a copy fails.
inline std::string CopyProgram(const std::filesystem::path &program, const std::filesystem::path &folder,
                               std::string name)
{
    namespace fs = std::filesystem;
#ifdef _WIN32
    name += ".exe";
    for (const fs::directory_entry &entry : fs::directory_iterator(program.parent_path())) {
        const fs::path &from = entry.path();
        if (entry.is_regular_file() && from.extension() == ".dll")
            fs::copy_file(from, folder / from.filename());
        else if (entry.is_directory() && (from.filename() == "platforms" || from.filename() == "styles"))
            fs::copy(from, folder / from.filename(), fs::copy_options::recursive);
    }
#endif
    const fs::path copy = folder / name;
    fs::copy_file(program, copy);
    return copy.string();
}
