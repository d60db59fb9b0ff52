#pragma once

// The open document: its rows, the file it came from or goes to, the
// unsaved-changes flag, its undo history and those who follow its changes.
// Widget-free, so the window's commands can lean on it and tests can check
// the rules without a window. Its rows change through its row edits
// (rowedits.h), which record each change in the history and tell the
// observers.

#include "document/documenthistory.h"
#include "document/documentobserver.h"
#include "document/documenttable.h"
#include "document/fxtlines.h"
#include "document/rowstates.h"
#include "files/filestamp.h"
#include "files/textfile.h"

#include <optional>
#include <string>

namespace quillet::document {

// Returns the path Save as writes for the chosen path: when the last of
// ".", "/", "\" and ":" in it is a ".", everything from that "." on becomes
// ".fxt"; otherwise ".fxt" is appended. Never fails.
std::string FxtSaveAsPath(const std::string &chosen);

// Returns the file name of path without its folder: the part after the last
// "/" (on Windows also "\" or ":"); the whole path when it has none. Never
// fails.
std::string FileNameOfPath(const std::string &path);

class OpenDocument
{
public:
    OpenDocument();
    OpenDocument(const OpenDocument &) = delete;
    OpenDocument &operator=(const OpenDocument &) = delete;

    DocumentTable &table() { return m_table; }
    const DocumentTable &table() const { return m_table; }

    // The rows' states (rowstates.h), kept in the state file beside the FXT
    // file (statefile.h). They change through the row edits, as the rows do.
    RowStates &states() { return m_states; }
    const RowStates &states() const { return m_states; }

    // Returns the file Save writes; empty for a new document.
    const std::string &CurrentFileName() const { return m_currentFileName; }
    void setCurrentFileName(std::string path) { m_currentFileName = std::move(path); }

    // Returns 1 once the table changed since the last load, save or New.
    int Modified() const { return m_modified; }
    void setModified(int modified) { changeModified(modified ? 1 : 0); }

    // Records a change of the table's contents: Modified becomes 1.
    void noteChange() { changeModified(1); }

    // The steps Undo and Redo go through.
    DocumentHistory &history() { return m_history; }
    const DocumentHistory &history() const { return m_history; }

    // Those told of every change of the document (observers are not owned).
    DocumentObservers &observers() { return m_observers; }
    const DocumentObservers &observers() const { return m_observers; }

    // Reads the FXT file at path into the table, and its state file into
    // the states (none when there is none). On success CurrentFileName is
    // path. Throws PlatformError or NameRefused from the read (as
    // LoadFxtFile, or LoadStateFile for a state file that is there but
    // cannot be read); the table then keeps the rows read so far, the
    // states are empty, and CurrentFileName becomes empty, so a later Save
    // asks for a name instead of shortening the file that failed to open
    // or dropping the states it could not read. Modified is left to the
    // caller's change tracking. Returns where a NUL byte ended the file's
    // text, as LoadFxtFile does.
    std::optional<NulStop> load(const std::string &path);

    // Reads the FXT file at path into the table as load does, and notes it
    // as the file on disk at path; CurrentFileName is left as it is (the
    // start-up names the document only once the file is listed as recent).
    // Throws and returns as load does.
    std::optional<NulStop> read(const std::string &path);

    // Writes the table to CurrentFileName (which must not be empty) and the
    // states to its state file (removed when there are none), clears
    // Modified and tells the observers. The FXT file's bytes are the same
    // with states and without. Throws PlatformError from either write;
    // Modified is then unchanged (the FXT file may have been written).
    void save();

    // Returns the stamp of the file at CurrentFileName as it was when last
    // read or written here; nothing when it was not.
    std::optional<files::FileStamp> stampOnDisk() const
    {
        return m_stampPath == m_currentFileName ? m_stamp : std::nullopt;
    }
    // Notes stamp as that of the file at path when last read or written
    // here (rows made from it elsewhere).
    void noteFileOnDisk(const std::string &path, const std::optional<files::FileStamp> &stamp)
    {
        m_stampPath = path;
        m_stamp = stamp;
    }

    // Returns whether the file at CurrentFileName is no longer the one last
    // read or written here: changed or replaced by another program. False
    // when nothing was read or written at that path, or no file is there.
    bool changedOnDisk() const;

    // Makes the document's reads and writes spend limits (not owned; it must
    // outlive their use); nullptr, the default, is no limits.
    void setIoLimits(files::IoLimits *limits) { m_limits = limits; }
    files::IoLimits *ioLimits() const { return m_limits; }

private:
    // Notes the file now at path as the one read or written here.
    void rememberFileOnDisk(const std::string &path);
    void changeModified(int modified)
    {
        if (modified == m_modified)
            return;
        m_modified = modified;
        m_observers.tell([modified](DocumentObserver &o) { o.modifiedChanged(modified); });
    }

    DocumentTable m_table;
    RowStates m_states;
    std::string m_currentFileName;
    int m_modified = 0;
    std::string m_stampPath; // the path m_stamp was taken of
    std::optional<files::FileStamp> m_stamp;
    DocumentObservers m_observers;
    DocumentHistory m_history;
    files::IoLimits *m_limits = nullptr;
};

} // namespace quillet::document
