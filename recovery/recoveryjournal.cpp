#include "recovery/recoveryjournal.h"

#include "files/textfile.h"
#include "recovery/journalrecords.h"

namespace quillet::recovery {

RecoveryJournal::RecoveryJournal(document::OpenDocument &document, std::string folder, JournalTiming timing)
    : m_document(document)
    , m_folder(files::FolderWithSeparator(folder))
    , m_writer(timing)
{
    if (m_document.Modified() == 0)
        m_base = currentBase();
    m_document.observers().add(*this);
}

RecoveryJournal::~RecoveryJournal()
{
    m_document.observers().remove(*this);
}

void RecoveryJournal::goOnFrom(std::unique_ptr<files::LockedFile> claimed, const ParsedJournal &parsed, bool adopt)
{
    m_seq = parsed.changeCount();
    if (adopt) {
        m_path = claimed->path();
        m_base = parsed.base;
        m_writer.adopt(std::move(claimed), parsed.wholeSize);
    } else {
        m_base.reset();
        m_retired = true;
        m_writer.retire(std::move(claimed));
    }
}

void RecoveryJournal::rowsInserted(int first, int count)
{
    if (!counted())
        return;
    m_record.clear();
    PutInsert(m_record, m_seq, NowMs(), m_document.table(), first, count);
    told();
    m_writer.append(m_record);
}

void RecoveryJournal::rowsRemoved(int first, int count)
{
    if (!counted())
        return;
    m_record.clear();
    PutRemove(m_record, m_seq, NowMs(), first, count);
    told();
    m_writer.append(m_record);
}

void RecoveryJournal::cellsChanged(const document::CellChanges &changes)
{
    if (!counted())
        return;
    if (changes.size() == 1) {
        // A keystroke: a later one in the same cell replaces it while the
        // writer has not taken it yet.
        const int row = changes.row(0);
        const int column = changes.column(0);
        const document::RowView r = m_document.table().row(row);
        m_record.clear();
        PutCell(m_record, m_seq, NowMs(), row, column, column == 0 ? r.name : r.text);
        told();
        m_writer.append(m_record, {row, column});
        return;
    }
    std::string records;
    PutCells(records, m_seq, NowMs(), m_document.table(), changes);
    told();
    m_writer.append(std::move(records));
}

void RecoveryJournal::rowStatesChanged(const document::StateChanges &changes)
{
    if (!counted())
        return;
    m_record.clear();
    PutStates(m_record, m_seq, NowMs(), changes);
    told();
    m_writer.append(m_record);
}

void RecoveryJournal::rowsAboutToBePlaced(std::span<const int> at, bool inserting)
{
    m_placing = true;
    m_inserting = inserting;
    m_placedAt.assign(at.begin(), at.end());
}

void RecoveryJournal::rowsAboutToBeReplaced()
{
    m_replacing = true;
    if (m_placing) {
        // An edit, not a new document: its changes apply to the document as
        // it is now when it is unchanged (Modified is heard of only later).
        if (m_document.Modified() == 0 && m_path.empty() && !m_retired)
            m_base = currentBase();
        return;
    }
    drop();
    m_base.reset(); // a read that fails part-way leaves rows no file gives back
}

void RecoveryJournal::rowsReplaced(bool changed)
{
    m_replacing = false;
    if (!m_placing)
        return;
    m_placing = false;
    const std::vector<int> at = std::move(m_placedAt);
    m_placedAt.clear();
    if (!changed || !counted()) // refused: the table took none of them
        return;
    m_record.clear();
    if (m_inserting)
        PutPlaced(m_record, m_seq, NowMs(), m_document.table(), at);
    else
        PutDeleted(m_record, m_seq, NowMs(), at);
    told();
    m_writer.append(m_record);
}

void RecoveryJournal::documentSaved(const std::string &path)
{
    (void)path;
    drop();
}

void RecoveryJournal::documentClosed()
{
    drop();
}

void RecoveryJournal::modifiedChanged(int modified)
{
    // New on a document whose rows were all deleted replaces no rows: the
    // document unchanged with no name and no rows is a new one. (A save
    // is heard of when it is done: documentSaved.)
    if (modified == 0 && m_document.CurrentFileName().empty() && m_document.table().isEmpty())
        drop();
    // The changes from now on apply to the document as it is until its
    // first change.
    if (modified == 1 && !m_replacing && m_path.empty() && !m_retired)
        m_base = currentBase();
}

bool RecoveryJournal::counted()
{
    ++m_seq;
    if (!m_path.empty())
        return true;
    m_path = newJournalPath();
    std::string bytes = JournalHead();
    const int64_t now = NowMs();
    if (m_base) {
        PutBegin(bytes, *m_base, now);
        m_writer.start(m_path, std::move(bytes));
        return true;
    }
    PutBegin(bytes, JournalBase {BaseKind::Snapshot, {}, {}}, now);
    PutSnapshot(bytes, m_seq, now, m_document.table(), &m_document.states());
    told();
    m_writer.start(m_path, std::move(bytes));
    m_retired = false; // the writer removes the retired journal once this one is on disk
    return false;
}

void RecoveryJournal::told()
{
    if (m_listener)
        m_listener(m_seq);
}

void RecoveryJournal::drop()
{
    if (!m_path.empty() || m_retired)
        m_writer.remove();
    m_path.clear();
    m_seq = 0;
    m_retired = false;
}

std::optional<JournalBase> RecoveryJournal::currentBase() const
{
    const std::string &name = m_document.CurrentFileName();
    if (name.empty()) {
        if (m_document.table().isEmpty())
            return JournalBase {};
        return std::nullopt;
    }
    const std::optional<files::FileStamp> stamp = m_document.stampOnDisk();
    if (!stamp)
        return std::nullopt;
    return JournalBase {BaseKind::File, files::FullPathOf(name), stamp};
}

std::string RecoveryJournal::newJournalPath()
{
    static unsigned counter = 0;
    return m_folder + "session-" + std::to_string(files::CurrentProcessId()) + "-" + std::to_string(NowMs()) + "-"
           + std::to_string(++counter) + ".journal";
}

} // namespace quillet::recovery
