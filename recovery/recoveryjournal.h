#pragma once

// The recovery journal of the open document: while the document has
// unsaved changes, every change of its rows and their states, whoever makes
// it (the table, the find bar, the translation editor, undo and redo), is appended to a journal file that names
// the document's file and the stamp it was read with, so that a session
// that ends without closing (a crash, a kill, a power cut) can be
// recovered at the next start. The journal follows the document's
// observers; its writer puts it on disk from a thread of its own.
//
// A journal starts with the first change after the document was last
// unchanged and is removed when the document is saved, replaced (New,
// Open) or closed. Its changes apply to the document as it was then: the
// file read, a new empty document, or, where no file gives the rows back
// (a read that stopped part-way, a session recovered from a file that has
// changed since), every row, journaled once as a snapshot.

#include "document/documentobserver.h"
#include "document/opendocument.h"
#include "recovery/journalformat.h"
#include "recovery/journalwriter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillet::recovery {

class RecoveryJournal : public document::DocumentObserver
{
public:
    // Follows document, as one of its observers until this goes, and keeps
    // the journals in folder (made when the first one is).
    RecoveryJournal(document::OpenDocument &document, std::string folder, JournalTiming timing = {});
    // Writes what is pending; a journal not removed stays for a recovery.
    ~RecoveryJournal() override;
    RecoveryJournal(const RecoveryJournal &) = delete;
    RecoveryJournal &operator=(const RecoveryJournal &) = delete;

    const std::string &folder() const { return m_folder; }
    // Returns the journal of the unsaved changes; empty while there is none.
    const std::string &path() const { return m_path; }
    // Returns the changes journaled since the document was last unchanged.
    uint64_t changes() const { return m_seq; }
    JournalWriter &writer() { return m_writer; }

    // Goes on after a recovery made the document's rows from the journal
    // claimed, as parsed: with that journal itself when adopt (it gives
    // the rows back whole), else with a new one that holds every row from
    // the next change on; claimed is kept until that one is on disk.
    void goOnFrom(std::unique_ptr<files::LockedFile> claimed, const ParsedJournal &parsed, bool adopt);

    // listener is called after each change has been journaled, before the
    // writer may write it, with the change's seq. For tests.
    void setChangeListener(std::function<void(uint64_t seq)> listener) { m_listener = std::move(listener); }

    void rowsInserted(int first, int count) override;
    void rowsRemoved(int first, int count) override;
    void cellsChanged(const document::CellChanges &changes) override;
    void rowStatesChanged(const document::StateChanges &changes) override;
    void rowsAboutToBePlaced(std::span<const int> at, bool inserting) override;
    void rowsAboutToBeReplaced() override;
    void rowsReplaced(bool changed) override;
    void documentSaved(const std::string &path) override;
    void documentClosed() override;
    void modifiedChanged(int modified) override;

private:
    // Counts a change, starting a journal when there is none. Returns
    // false when the journal started with a snapshot that holds the change.
    bool counted();
    // Tells the listener of the change counted last.
    void told();
    // Removes the journal and any journal retired.
    void drop();
    // Returns what the document is now, when unchanged; nothing when no
    // file gives its rows back.
    std::optional<JournalBase> currentBase() const;
    std::string newJournalPath();

    document::OpenDocument &m_document;
    const std::string m_folder;
    std::string m_path;
    uint64_t m_seq = 0;
    std::optional<JournalBase> m_base; // what a journal started now applies to
    bool m_replacing = false;
    // Rows go in or out at many places: where, and which way.
    bool m_placing = false;
    bool m_inserting = false;
    std::vector<int> m_placedAt;
    bool m_retired = false; // a recovered journal waits for the next one
    std::string m_record;   // one record, made again for each keystroke
    std::function<void(uint64_t)> m_listener;
    JournalWriter m_writer;
};

} // namespace quillet::recovery
