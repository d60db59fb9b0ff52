#pragma once

// Recovering the sessions of editors that did not close properly: the
// journals they left, the question about one, its recovery into the open
// document, and its removal. Messages are UTF-8; a path in them is the file
// system's bytes, as the document commands' messages hold paths.

#include "document/documentcommands.h"
#include "recovery/recoveryjournal.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillet::recovery {

// Returns the folder of the journals, ending with a separator: quillet/
// journal/ in the user's state folder (files::UserStateFolder). Never fails.
std::string JournalFolder();

// The journal of a session that did not end.
struct LeftJournal
{
    std::string path;         // the journal file
    std::string fault;        // why it cannot be read; empty when it can
    bool reported = false;    // unreadable, and reported before
    std::string documentPath; // the document's full path; empty for a new one
    uint64_t changes = 0;
    int64_t lastChangeMs = 0;
    bool readable() const { return fault.empty(); }
};

// Returns the journals in folder that no running process writes: the
// readable ones by their last change, newest first, then the unreadable
// ones. A journal that holds no change is removed. Never throws.
std::vector<LeftJournal> FindLeftJournals(const std::string &folder);

// Keeps an unreadable journal under a name of its own ("….unreadable"), so
// that it is reported once; it still is listed. Returns whether it did.
bool MarkReported(LeftJournal &journal);

// Returns the name a journal's document goes by: its full path, or
// "Untitled" for a new document.
std::string DocumentNameOf(const LeftJournal &journal);

// Returns 'Quillet (Rus) did not close properly. Recover the unsaved changes
// to "FILE" (N changes, last at TIME)?' for journal, with time as TIME.
std::string RecoveryQuestion(const LeftJournal &journal, const std::string &time);

// Returns 'Delete the unsaved changes to "FILE" (N changes, last at TIME)?
// They cannot be recovered afterwards.'
std::string DeleteQuestion(const LeftJournal &journal, const std::string &time);

// Returns the report of an unreadable journal: 'The recovery journal
// "PATH" cannot be read: FAULT. It is kept, and not asked about again.'
std::string UnreadableReport(const LeftJournal &journal);

// Removes the journal at path. Returns "" when it is gone, else why not (a
// running editor writes it, the system's reason).
std::string DeleteLeftJournal(const std::string &path);

struct RecoveryOutcome
{
    bool recovered = false;         // the document now holds the session's rows
    std::vector<std::string> notes; // what the user is told, in order
};

// Recovers the journal at path into the document of commands, after the
// question about its unsaved work (MayReplaceRows; Cancel recovers
// nothing). The document's file is read and the changes are replayed onto
// it, and the document is left modified under the file's name; a file that
// has changed on disk since, or is gone, gives an unnamed document instead
// (replayed onto the file as it is now), and a note says so. A damaged
// journal gives what it holds up to the damage. journal goes on from the
// recovered one. A journal that another editor writes, that cannot be read,
// or whose file cannot be read is kept, with a note why; the document is
// then as it was.
RecoveryOutcome RecoverLeftJournal(const std::string &path, document::DocumentCommands &commands,
                                   RecoveryJournal &journal);

} // namespace quillet::recovery
