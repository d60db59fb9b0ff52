#pragma once

// File helpers shared by every reader and writer of the program: whole-file
// reads, the line rules of the program's own text files, and the safe
// replace that every save uses. Paths are in the file system's own encoding
// (UTF-8 on Linux); contents are bytes.

#include "files/bytebuffer.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::files {

// Limits that make the file layer fail as a full or a bad disk does, for
// tests. The reads and writes below that take them (an optional last
// argument; nullptr: no limits) spend them: once writable more bytes are
// written, the next write fails as on a full disk (bytes written over a
// file's own bytes in place take no new room); once readable more bytes are
// read, the next read fails as on a bad disk (EIO). A negative value is no
// limit.
struct IoLimits
{
    long long writable = -1;
    long long readable = -1;
};

enum class ReadStatus {
    Ok,
    CannotOpen, // missing, no access, or a folder
    ReadFailed, // opened, but a read failed part-way
};

// Reads the whole file at path into out. Returns the status; on failure
// reason (if given) receives the system's text for the cause. Only regular
// files are read: a folder, a pipe or a device is CannotOpen (reason "Is a
// directory" or "Not a regular file"), and opening never waits on a pipe.
ReadStatus ReadFileBytes(const std::string &path, std::string &out, std::string *reason = nullptr,
                         IoLimits *limits = nullptr);

// Reads the whole file at path into out, as the form above does, straight
// into one block without a copy.
ReadStatus ReadFileBytes(const std::string &path, ByteBuffer &out, std::string *reason = nullptr,
                         IoLimits *limits = nullptr);

// Returns the whole file at path. Throws PlatformError
// "Cannot open file "<full path>". <reason>" when it cannot be opened or
// read (the path made absolute as FullPathOf does).
std::string ReadFileOrThrow(const std::string &path);

// Returns the whole file at path in one block; fails as ReadFileOrThrow.
ByteBuffer ReadFileBufferOrThrow(const std::string &path, IoLimits *limits = nullptr);

// Returns the lines of a settings-style text file ("FONTS.dtf",
// "QUILLET.ini"): LF ends a line, every CR is dropped, a byte 0x1A ends the
// file, and a last line without a line end counts.
std::vector<std::string> SplitSettingsLines(std::string_view bytes);

// Reads the settings-style text file at path into lines, split as
// SplitSettingsLines does. Returns the status; after a read that fails
// part-way, lines holds the lines read whole before the failure (and the
// status is Ok when a Ctrl-Z read before it had already ended the file).
ReadStatus ReadSettingsLines(const std::string &path, std::vector<std::string> &lines,
                             IoLimits *limits = nullptr);

// Returns folder with the system's separator ("\" on Windows, else "/")
// appended unless it is empty or already ends with "\" or "/".
std::string FolderWithSeparator(const std::string &folder);

// Writes bytes to path so that the previous file survives any failure: the
// bytes go to a new file in the same folder, are flushed to disk, and only
// then replace the target, which is the file at the end of path's links
// (created when a link names a file that is not there yet). The new file
// keeps the replaced one's owner and group, mode, extended attributes and
// ACLs. Throws PlatformError "Cannot create file "<full path>". <reason>"
// when the new file cannot be made or cannot replace the target, also when
// the target is no regular file ("Not a regular file": a pipe or a device is
// never replaced) or no one may write it (root included), and
// "Stream write error in file "<full path>". <reason>. <state>" when
// writing fails part-way; on failure nothing is left behind and the target
// is unchanged. Temporary files that interrupted saves of the same file
// left in the folder are removed first, and only those.
//
// Where no new file can take the target's place with all it has (a folder
// the user may not write, a file with other hard links, which must all see
// the new bytes, or an owner or attribute the new file cannot be given),
// the bytes are written into the target itself: its old bytes are first
// copied to the user's cache folder ($XDG_CACHE_HOME/quillet, on Windows
// %LOCALAPPDATA%\quillet; the temporary folder for a user without one),
// then the room a larger file needs is reserved, so that a full disk
// changes nothing, and the copy is removed once the new bytes are flushed.
// A failure after the first byte is overwritten leaves the file incomplete,
// and its message names the copy.
void WriteFileSafely(const std::string &path, std::string_view bytes, IoLimits *limits = nullptr);

// Hands out a file's bytes in pieces: each call returns the next piece
// (valid until the next call), and an empty piece at the end.
using ByteSource = std::function<std::string_view()>;

// Returns a source that hands out bytes as one piece; bytes must outlive it.
ByteSource OnePiece(std::string_view bytes);

// Writes the bytes that bytes hands out as the form above does, without
// holding them all at once. Fails as the form above; an exception from the
// source is passed on, with nothing left behind.
void WriteFileSafely(const std::string &path, const ByteSource &bytes, IoLimits *limits = nullptr);

// Returns whether nothing at all is at path: no file, folder or link, or a
// folder on the way that is missing. False when something is there or the
// system cannot say. Never fails.
bool NothingAt(const std::string &path);

// Removes the file at path; nothing there is no failure. Throws
// PlatformError "Cannot delete file "<full path>". <reason>" when it cannot
// be removed (a folder is not removed).
void RemoveFile(const std::string &path);

// Returns path as the settings files keep it: a relative path made full as
// FullPathOf does, so that it names the same file whatever the current
// folder is next time; any other path as it is (on Windows also one that
// starts with a separator). Never fails.
std::string FullPathToKeep(const std::string &path);

// Writes bytes to path as a command-line tool's output: a regular file, or a
// new one, as WriteFileSafely does; a pipe, a device or a name of an open
// descriptor (/dev/stdout, /dev/fd/N, /proc/...) directly, as a shell's
// redirection would, and it stays what it is (the file behind a
// descriptor's name is appended to). Throws PlatformError as
// WriteFileSafely does.
void WriteOutputFile(const std::string &path, std::string_view bytes);

// Writes the bytes that bytes hands out as the form above does, without
// holding them all at once; an exception from the source is passed on.
void WriteOutputFile(const std::string &path, const ByteSource &bytes);

// Returns path made absolute against the current folder, for messages and
// the settings files, without its "." and empty parts ("./a" and "a//b");
// an absolute or empty path is returned as it is. Never fails.
std::string FullPathOf(const std::string &path);

// Test seam: makes WriteFileSafely flush its files with sync (called with
// the open descriptor, returning 0 or -1 with errno set) instead of fsync;
// nullptr restores fsync.
#ifndef _WIN32
void SetSyncForTesting(int (*sync)(int fd));
#endif

// Runs the flush of a save's new bytes to disk: calls flush once and
// returns what it returns (0, or the system's error code).
using FlushRunner = std::function<int(const std::function<int()> &flush)>;

// Makes every save of this process flush its new bytes through runner, for
// a program whose window must keep drawing while the disk writes (the
// flush may then run on another thread; the save still returns only once
// it is done). nullptr, the default, flushes in place.
void SetFlushRunner(FlushRunner runner);

// Returns the system's text for an errno value, such as "Permission denied".
std::string SystemErrorText(int error);

// Returns the full path of the running program file (UTF-8 on Windows):
// /proc/self/exe on Linux, GetModuleFileNameW on Windows. Empty if it
// cannot be found.
std::string RunningProgramPath();

// Returns the folder of the running program file, ending with "/".
std::string ProgramFolder();

// Test seam: makes ProgramFolder return folder (with a "/" appended when
// missing); an empty folder restores the real one.
void SetProgramFolderForTesting(const std::string &folder);

} // namespace quillet::files
