/*
 * Carries out the file and row commands on one document, putting questions to the prompts before
 * anything is replaced or written. Commands that would discard rows pass through MayReplaceRows,
 * which may itself save; saving under a new name ends in the same routine as a plain save. Work
 * that can fail runs inside guarded, which turns a failure into a message and a false result. A
 * false result from a command therefore covers both a declined question and a failed step.
 */
#include "document/documentcommands.h"

#include "document/unwritable.h"
#include "encoding/cp1251.h"
#include "files/filestamp.h"
#include "files/platformerror.h"

namespace quillet::document {

namespace {

const char kSaveChanges[] = "Save changes to file?";
const char kChangedOnDisk[] = "The file has changed on disk since it was opened. Overwrite it?";
// Starts with a space because SaveAs puts the path directly before it.
const char kAlreadyExists[] = " already exists. Replace it?";

} // namespace

std::string NulStopNotice(const std::string &path, const NulStop &stop)
{
    const std::string at = "\"" + path + "\" holds a NUL byte at line " + std::to_string(stop.line);
    if (stop.bytesAfter == 0)
        return at + ", its last byte: a Save will drop it";
    if (stop.bytesAfter == 1)
        return at + ": the byte after it is not read, and a Save will drop it";
    return at + ": the " + std::to_string(stop.bytesAfter) + " bytes after it are not read, and a Save will drop them";
}

DocumentCommands::DocumentCommands(CommandPrompts &prompts, RecentFileList &recent, DocumentView &view)
    : m_prompts(prompts)
    , m_recent(recent)
    , m_view(view)
{
}

bool DocumentCommands::New()
{
    if (!MayReplaceRows())
        return false;
    m_edits.clear();
    m_document.setCurrentFileName({});
    m_document.setModified(0);
    return true;
}

bool DocumentCommands::Open()
{
    // The file is chosen before the question about unsaved changes, so cancelling the dialog
    // neither asks nor saves anything.
    const std::optional<std::string> path = m_prompts.openFileName();
    if (!path || path->empty())
        return false;
    if (!MayReplaceRows())
        return false;
    return openPath(*path);
}

bool DocumentCommands::OpenRecentFile(const std::string &path)
{
    if (!MayReplaceRows())
        return false;
    return openPath(path);
}

bool DocumentCommands::openPath(const std::string &path)
{
    // Kept outside the guarded steps, so the notice is still given when the load succeeded but a
    // later step failed.
    std::optional<NulStop> stop;
    const bool opened = guarded([&] {
        // A failed load skips the steps after it: the shown file name, the modified flag and the
        // recent list are not touched here.
        m_edits.replaceWith([&] { stop = m_document.load(path); });
        m_view.showFileName(FileNameOfPath(m_document.CurrentFileName()));
        m_document.setModified(0);
        m_recent.store(m_document.CurrentFileName(), true);
    });
    tellOfNulStop(path, stop);
    return opened;
}

bool DocumentCommands::Save()
{
    if (m_document.CurrentFileName().empty())
        return SaveAs();
    return saveToCurrentName();
}

bool DocumentCommands::saveToCurrentName()
{
    // Both questions come before the write, so declining either leaves the file as it is. The
    // second is asked only when the file changed on disk.
    if (!mayWriteSpaces())
        return false;
    if (m_document.changedOnDisk() && !m_prompts.askYesNo(kChangedOnDisk))
        return false;
    return guarded([this] {
        m_document.save();
        m_view.showFileName(FileNameOfPath(m_document.CurrentFileName()));
    });
}

bool DocumentCommands::SaveAs()
{
    std::string chosen;
    std::string path;
    // Declining to replace an existing file shows the dialog again with the last answer filled in;
    // only a cancelled or empty answer leaves without saving.
    for (;;) {
        const std::optional<std::string> answer = m_prompts.saveFileName(chosen);
        if (!answer || answer->empty())
            return false;
        chosen = *answer;
        path = FxtSaveAsPath(chosen);
        // The question names the file that would be replaced, which the
        // ".fxt" rule may have made another one than the name typed.
        if (!files::StampOfFile(path) || m_prompts.askYesNo(path + kAlreadyExists))
            break;
    }
    const std::string previous = m_document.CurrentFileName();
    // The name has to change before the save, because saveToCurrentName writes to whatever name
    // the document holds.
    m_document.setCurrentFileName(path);
    if (!saveToCurrentName()) {
        m_document.setCurrentFileName(previous); // a later Save writes where it did
        return false;
    }
    return guarded([this] { m_recent.store(m_document.CurrentFileName(), true); });
}

void DocumentCommands::AddRow(int currentRow)
{
    const DocumentTable &table = m_document.table();
    // The range test comes first, so row() is never asked for a row that does not exist; with no
    // current row, such as -1, a new one is appended.
    if (currentRow >= 0 && currentRow < table.rowCount() && table.row(currentRow).name.empty()
        && table.row(currentRow).text.empty())
        m_edits.noteChange(); // the empty row serves as the new one
    else
        m_edits.appendRow({}, {});
}

void DocumentCommands::DeleteRow(int currentRow)
{
    // An index outside the table, as when no row is current, does nothing.
    if (currentRow >= 0 && currentRow < m_document.table().rowCount())
        m_edits.removeRow(currentRow);
}

bool DocumentCommands::Close()
{
    // Answering no closes without saving. Answering yes closes only if Save succeeds, and a
    // cancelled file dialog counts as not saved. Observers hear of the closing only after that.
    if (m_document.Modified() && m_prompts.askYesNo(kSaveChanges)) {
        if (!Save())
            return false; // nothing is lost: the document stays open as it was
    }
    m_document.observers().tell([](DocumentObserver &o) { o.documentClosed(); });
    return true;
}

void DocumentCommands::OpenRecovered(DocumentTable rows, RowStates states, const std::string &path,
                                     const std::optional<files::FileStamp> &stamp)
{
    m_document.setCurrentFileName(path);
    // Rows and their states are replaced in one step, so they stay matched.
    m_edits.replaceWith([&] {
        m_document.table() = std::move(rows);
        m_document.states() = std::move(states);
    });
    m_document.noteFileOnDisk(path, stamp);
    m_edits.noteChange(); // recovered work is unsaved, also where it holds what the file does
    // Recovered work that never had a file gets no shown name and no entry in the recent list.
    if (path.empty())
        return;
    m_view.showFileName(FileNameOfPath(path));
    guarded([&] { m_recent.store(path, true); });
}

void DocumentCommands::OpenAtStartUp(const std::string &path)
{
    std::optional<NulStop> stop;
    // Asks nothing about unsaved changes. The name is set only after a successful read, so a
    // failed one leaves the document's current name alone.
    const bool read = guarded([&] { m_edits.replaceWith([&] { stop = m_document.read(path); }); });
    if (read) {
        m_view.showFileName(FileNameOfPath(path));
        m_document.setCurrentFileName(path);
        m_document.setModified(0);
        // Last, as in Open: a list that cannot be written changes nothing else.
        guarded([&] { m_recent.store(path, true); });
    }
    tellOfNulStop(path, stop);
}

void DocumentCommands::tellOfNulStop(const std::string &path, const std::optional<NulStop> &stop)
{
    if (stop)
        m_prompts.notice(NulStopNotice(path, *stop));
}

bool DocumentCommands::mayWriteSpaces()
{
    // The count is looked at first, so a document without unwritable characters is not searched
    // for the first one.
    const UnwritableCount &count = m_edits.unwritable();
    if (count.characters == 0)
        return true;
    const std::optional<UnwritableAt> first = FirstUnwritable(m_document.table());
    if (!first)
        return true;
    const RowView row = m_document.table().row(first->row);
    return m_prompts.askYesNo(UnwritableCountText(count) + ", the first " + encoding::DescribeCp1251Char(row.text[first->at])
                              + " in " + encoding::Cp1251ToUtf8(row.name)
                              + ", cannot be written with the font map and will be saved as spaces. Save anyway?");
}

bool DocumentCommands::MayReplaceRows()
{
    if (m_document.Modified() == 0)
        return true;
    switch (m_prompts.askYesNoCancel(kSaveChanges)) {
    case CommandPrompts::Answer::Yes:
        // Passes on the result of Save, so a failed or cancelled save keeps the present rows from
        // being replaced.
        return Save();
    case CommandPrompts::Answer::No:
        return true;
    case CommandPrompts::Answer::Cancel:
        break;
    }
    return false;
}

bool DocumentCommands::guarded(const std::function<void()> &command)
{
    return files::ReportingErrors(command, [this](const std::string &message) { m_prompts.platformError(message); });
}

} // namespace quillet::document
