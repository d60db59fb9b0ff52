#pragma once

// The commands on the open document, without widgets: New, Open, opening a
// recent file, Save, Save as, Add row, Delete row, the question at close,
// and the file step of the start-up. The commands own the document (rows,
// CurrentFileName, Modified, its history) and its row edits, and reach the
// user, the recent-files list and the caption only through the interfaces
// below, so tests run them without a window; whoever shows the rows follows
// the document's observers.
//
// Before a command replaces rows that hold unsaved work (Modified = 1) it
// asks "Save changes to file?" with Yes, No and Cancel; Yes saves as Save
// does, and Cancel, or a save that fails or is cancelled, stops the command
// with nothing replaced. Before
// Save replaces a file that changed on disk since it was last read or
// written here, it asks whether to overwrite it; before it writes
// characters the font map cannot write (as spaces), it asks whether to save
// anyway, naming how many there are and the first. A file whose text a NUL
// byte ends is opened up to it, and the user is told what was not read.
//
// Every edit of the rows goes through the document's row edits (edits()),
// which record it for undo and set Modified themselves.

#include "document/opendocument.h"
#include "document/rowedits.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::document {

// The questions and reports of the commands. Paths are the file system's
// bytes; messages are UTF-8.
class CommandPrompts
{
public:
    virtual ~CommandPrompts() = default;
    // Returns true when the user answers Yes to text (Yes the default);
    // a path in text is the file system's bytes.
    virtual bool askYesNo(const std::string &text) = 0;
    enum class Answer { Yes, No, Cancel };
    // Returns the answer to text asked with Yes (the default), No and
    // Cancel; Esc and the close box answer Cancel.
    virtual Answer askYesNoCancel(const std::string &text) = 0;
    // Returns the path chosen in the open dialog, or nothing when cancelled.
    virtual std::optional<std::string> openFileName() = 0;
    // Returns the path chosen in the save dialog, or nothing when cancelled.
    // again: the path the user chose last and then would not replace, which
    // the dialog shows (its folder and name); empty for a first showing.
    virtual std::optional<std::string> saveFileName(const std::string &again) = 0;
    // Shows the platform's error report for a failed read or write.
    virtual void platformError(const std::string &message) = 0;
    // Tells the user of something the command did, with one OK button.
    virtual void notice(const std::string &text) = 0;
};

// Returns the notice for a file whose text a NUL byte ended: what was not
// read, and that a Save drops it (UTF-8).
std::string NulStopNotice(const std::string &path, const NulStop &stop);

// The recent-files list as the commands use it.
class RecentFileList
{
public:
    virtual ~RecentFileList() = default;
    // Rewrites the list with path first (putFirst) or without it. Throws
    // PlatformError when the list cannot be written.
    virtual void store(const std::string &path, bool putFirst) = 0;
};

// Whoever shows the window's caption.
class DocumentView
{
public:
    virtual ~DocumentView() = default;
    // Shows fileName (without its folder) as the caption.
    virtual void showFileName(const std::string &fileName) = 0;
};

class DocumentCommands
{
public:
    DocumentCommands(CommandPrompts &prompts, RecentFileList &recent, DocumentView &view);
    DocumentCommands(const DocumentCommands &) = delete;
    DocumentCommands &operator=(const DocumentCommands &) = delete;

    // The open document: its rows, CurrentFileName, Modified, history and
    // observers.
    OpenDocument &document() { return m_document; }
    const OpenDocument &document() const { return m_document; }

    // The edits of the document's rows; each records its undo step and sets
    // Modified itself.
    RowEdits &edits() { return m_edits; }
    DocumentHistory &history() { return m_document.history(); }

    // New: empties the table; CurrentFileName = ""; Modified = 0. The
    // caption is kept. Returns false when the question stopped it.
    bool New();

    // Open: the open dialog, then the file read into the table. Returns
    // whether the file was opened; false also when the dialog was cancelled
    // or the question stopped it (nothing is then replaced), and after a
    // failed read, which is reported.
    bool Open();

    // Opens the recent file at path, which exists: as Open without the
    // dialog. Returns whether it was opened.
    bool OpenRecentFile(const std::string &path);

    // Save: writes CurrentFileName, or runs Save as when there is none.
    // Returns whether the file was written; a failure is reported.
    bool Save();

    // Save as: the save dialog, then Save to the chosen path with its
    // extension made ".fxt", then the recent list. When a file is at that
    // path, asks "<path> already exists. Replace it?" first; No shows the
    // dialog again. A save that fails leaves CurrentFileName as it was.
    // Returns whether all of it ran; false when the dialog was cancelled or
    // a step failed.
    bool SaveAs();

    // Add row, with currentRow the row the user is on (-1 for none): when it
    // is a row of the document whose name and text are both empty, it
    // serves as the new row and only counts as a change; otherwise an empty
    // row is appended at the end.
    void AddRow(int currentRow);

    // Delete row: removes currentRow when it is a row of the document (the
    // only row too, which leaves the table empty); -1 or the empty
    // document's placeholder removes nothing.
    void DeleteRow(int currentRow);

    // The close question: when Modified is 1, asks "Save changes to file?";
    // Yes saves. Returns false when the window must stay open (the save on
    // Yes failed or was cancelled); otherwise the observers are told that
    // the document was closed.
    bool Close();

    // Asks whether to save the unsaved work first, as Open does before it
    // replaces the rows. Returns whether the rows may be replaced.
    bool MayReplaceRows();

    // Replaces the rows by rows and their states by states, made elsewhere
    // (a session recovered): named path, the file as stamp says it was when
    // they were made from it, with the caption and the recent list as
    // Open; unnamed when path is empty (the caption is kept). The document is left modified, and a
    // recent list that cannot be written is reported. Ask MayReplaceRows
    // first.
    void OpenRecovered(DocumentTable rows, RowStates states, const std::string &path,
                       const std::optional<files::FileStamp> &stamp);

    // The start-up's file step for the command-line path: read, caption,
    // CurrentFileName, Modified = 0, then the recent list, in that order. A
    // failed read is reported and skips the rest; a list that cannot be
    // written is reported and changes nothing else.
    void OpenAtStartUp(const std::string &path);

private:
    // Asks before a Save writes characters the font map cannot write (as
    // spaces). Returns whether the Save may go on.
    bool mayWriteSpaces();
    bool openPath(const std::string &path);
    // Save to CurrentFileName, which is not empty.
    bool saveToCurrentName();
    // Tells the user what a NUL byte kept from being read, when the read
    // met one (also when a later step of the command failed).
    void tellOfNulStop(const std::string &path, const std::optional<NulStop> &stop);
    // Runs command; a failure from it (a PlatformError, a refused name) is
    // reported. Returns whether command ran to its end.
    bool guarded(const std::function<void()> &command);

    CommandPrompts &m_prompts;
    RecentFileList &m_recent;
    DocumentView &m_view;
    OpenDocument m_document;
    RowEdits m_edits {m_document};
};

} // namespace quillet::document
