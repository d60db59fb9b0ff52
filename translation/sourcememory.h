#pragma once

// The source text last used with each document, kept in "SOURCES.ini" in
// the folder of "QUILLET.ini": for each document, most recent first, a line
// "Document=" + path and then a line "Source=" + path, each ended by CR LF.
// Both paths are kept in full (made so as files::FullPathToKeep does), so
// a relative path names the same file whatever the current folder is next
// time. A file of its own, so "QUILLET.ini" keeps exactly its own lines.

#include <string>

namespace quillet::files {
struct IoLimits;
}

namespace quillet::translation {

// The most documents the file remembers a source for.
constexpr int kRememberedSources = 30;

// Returns the source last used with the document at documentPath, as read
// from "SOURCES.ini" in folder (ending with "/"); empty when none is
// remembered or the file cannot be read. The read spends limits when given.
std::string RememberedSource(const std::string &folder, const std::string &documentPath,
                             files::IoLimits *limits = nullptr);

// Remembers sourcePath as the source of documentPath, first in the file;
// an empty sourcePath forgets the document's source. Writes the file anew
// the safe way (the old one stays whole until the new one is on disk).
// Throws PlatformError when it cannot be written. The read and the write
// spend limits when given.
void RememberSource(const std::string &folder, const std::string &documentPath, const std::string &sourcePath,
                    files::IoLimits *limits = nullptr);

} // namespace quillet::translation
