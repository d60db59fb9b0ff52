/*
 * Lists the journals left behind in a folder, words the messages about one, and deletes it or
 * replays it. Both listing and recovery read through readLeft, which claims the file, parses it
 * and reports busy, unreadable or usable by the returned file together with the fault. The claims
 * taken for the list are not kept, so deletion and recovery start from a path and claim the file
 * again. RecoverLeftJournal builds rows and states in local tables, hands them to the document in
 * one step, and then gives the claimed file to the running RecoveryJournal.
 */
#include "recovery/sessionrecovery.h"

#include "document/fxtfile.h"
#include "document/statefile.h"
#include "files/filestamp.h"
#include "files/lockedfile.h"
#include "files/platformerror.h"
#include "recovery/journalrecords.h"

#include <algorithm>

namespace quillet::recovery {

namespace {

constexpr std::string_view kJournalSuffix = ".journal";
// Goes after the journal suffix, so that a marked file no longer ends in ".journal" and the scan
// for unmarked journals passes it by.
constexpr std::string_view kReportedSuffix = ".unreadable";

std::string quoted(const std::string &text)
{
    return "\"" + text + "\"";
}

std::string changesText(uint64_t changes)
{
    return std::to_string(changes) + (changes == 1 ? " change" : " changes");
}

// Claims the journal at path and reads it into bytes, parsed, and what
// journal says of it. Returns the claimed file, or nullptr when a running
// process writes it or it is gone.
std::unique_ptr<files::LockedFile> readLeft(const std::string &path, LeftJournal &journal, std::string &bytes,
                                      ParsedJournal &parsed)
{
    // Set before anything can fail, so that a report of the fault can name the file.
    journal.path = path;
    std::unique_ptr<files::LockedFile> file;
    try {
        file = files::LockedFile::Claim(path);
        // No file and no fault together mean busy or gone; the callers rely on that pair to tell
        // this case from an unreadable journal.
        if (!file)
            return nullptr;
        bytes = file->readAll();
        parsed = ParseJournal(bytes);
        journal.fault = parsed.fault;
        // The file goes back still claimed, with the fault set; document path, count and time keep
        // their defaults.
        if (!parsed.readable())
            return file;
        journal.documentPath = parsed.base.kind == BaseKind::File ? parsed.base.path : std::string();
        journal.changes = parsed.changeCount();
        journal.lastChangeMs = parsed.lastChangeMs();
    } catch (const files::PlatformError &error) {
        // The file is null here when Claim threw, but held when reading it did, so callers have to
        // look at the fault as well as at the file.
        journal.fault = error.what();
    }
    return file;
}

void addLeft(std::vector<LeftJournal> &left, const std::string &path, bool reported)
{
    LeftJournal journal;
    std::string bytes;
    ParsedJournal parsed;
    std::unique_ptr<files::LockedFile> file = readLeft(path, journal, bytes, parsed);
    if (!file && journal.readable())
        return; // a running editor's, or gone
    // A readable journal has a claimed file here, as the test above returned for the other case,
    // so file can be used unchecked.
    if (journal.readable() && parsed.changes.empty()) {
        file->remove(); // nothing reached the disk before the session ended
        return;
    }
    journal.reported = reported;
    left.push_back(std::move(journal));
}

} // namespace

std::string JournalFolder()
{
#ifdef _WIN32
    return files::UserStateFolder() + "quillet\\journal\\";
#else
    return files::UserStateFolder() + "quillet/journal/";
#endif
}

std::vector<LeftJournal> FindLeftJournals(const std::string &folder)
{
    // Files that a journal's maker left before it could name them hold
    // nothing yet.
    for (const std::string &path : files::FilesEndingWith(folder, std::string(kJournalSuffix) + std::string(files::kMakingSuffix)))
        if (auto file = files::LockedFile::Claim(path))
            file->remove();
    // The two scans look for different endings, so no file is listed twice; the second one is what
    // sets reported again after a restart.
    std::vector<LeftJournal> left;
    for (const std::string &path : files::FilesEndingWith(folder, kJournalSuffix))
        addLeft(left, path, false);
    for (const std::string &path : files::FilesEndingWith(folder, std::string(kJournalSuffix) + std::string(kReportedSuffix)))
        addLeft(left, path, true);
    // Last changes at 500 and 900 and one unreadable journal come out as 900, 500, unreadable.
    // Unreadable ones all have time 0, so the stable sort leaves them as found: the unmarked
    // before the marked.
    std::stable_sort(left.begin(), left.end(), [](const LeftJournal &a, const LeftJournal &b) {
        if (a.readable() != b.readable())
            return a.readable();
        return a.lastChangeMs > b.lastChangeMs;
    });
    return left;
}

// Renames "x.journal" to "x.journal.unreadable" and lets path follow, so that a later delete finds
// the file. A journal already marked is refused, which keeps the suffix from being added twice;
// after a failed rename the journal is left as it was.
bool MarkReported(LeftJournal &journal)
{
    const std::string marked = journal.path + std::string(kReportedSuffix);
    if (journal.reported || !files::RenameFile(journal.path, marked))
        return false;
    journal.path = marked;
    journal.reported = true;
    return true;
}

std::string DocumentNameOf(const LeftJournal &journal)
{
    // The path is empty for a snapshot journal too, since readLeft fills it for a file base alone.
    return journal.documentPath.empty() ? std::string("Untitled") : journal.documentPath;
}

std::string RecoveryQuestion(const LeftJournal &journal, const std::string &time)
{
    return "Quillet (Rus) did not close properly. Recover the unsaved changes to " + quoted(DocumentNameOf(journal))
           + " (" + changesText(journal.changes) + ", last at " + time + ")?";
}

std::string DeleteQuestion(const LeftJournal &journal, const std::string &time)
{
    return "Delete the unsaved changes to " + quoted(DocumentNameOf(journal)) + " (" + changesText(journal.changes)
           + ", last at " + time + ")? They cannot be recovered afterwards.";
}

std::string UnreadableReport(const LeftJournal &journal)
{
    return "The recovery journal " + quoted(journal.path) + " cannot be read: " + journal.fault
           + ". It is kept, and not asked about again.";
}

std::string DeleteLeftJournal(const std::string &path)
{
    std::unique_ptr<files::LockedFile> file;
    try {
        file = files::LockedFile::Claim(path);
    } catch (const files::PlatformError &error) {
        return error.what();
    }
    // A null claim has two meanings: a file that still has a stamp is in use, and one without is
    // already gone, which counts as success.
    if (!file)
        return files::StampOfFile(path) ? "These unsaved changes belong to an editor that is still running." : "";
    const std::string reason = file->remove();
    return reason.empty() ? reason : "Cannot remove file " + quoted(path) + ". " + reason;
}

RecoveryOutcome RecoverLeftJournal(const std::string &path, document::DocumentCommands &commands,
                                   RecoveryJournal &journal)
{
    RecoveryOutcome outcome;
    LeftJournal left;
    std::string bytes;
    ParsedJournal parsed;
    std::unique_ptr<files::LockedFile> file = readLeft(path, left, bytes, parsed);
    // The fault is tested before the file, because a Claim that threw leaves both a fault and a
    // null file.
    if (!left.readable()) {
        outcome.notes.push_back(UnreadableReport(left));
        return outcome;
    }
    if (!file) {
        outcome.notes.push_back(files::StampOfFile(path)
                                    ? "These unsaved changes belong to an editor that is still running."
                                    : "These unsaved changes are no longer there.");
        return outcome;
    }
    // Asked once the journal is known to be usable, so nobody is asked to give up rows for a
    // recovery that cannot happen. A refusal returns no notes.
    if (!commands.MayReplaceRows())
        return outcome;

    const JournalBase &base = parsed.base;
    const std::string name = DocumentNameOf(left);
    const std::optional<files::FileStamp> now =
        base.kind == BaseKind::File ? files::StampOfFile(base.path) : std::nullopt;
    // Testing now first keeps two missing stamps from comparing equal and passing for an unchanged
    // file.
    const bool named = base.kind == BaseKind::File && now && now == base.stamp;
    document::DocumentTable rows;
    document::RowStates states;
    // When the file is gone the changes are replayed onto empty tables.
    if (base.kind == BaseKind::File && now) {
        try {
            document::LoadFxtFile(base.path, rows, commands.document().ioLimits());
            // Without its states a recovered document would save the file's
            // states away.
            document::LoadStateFile(base.path, states, commands.document().ioLimits());
        } catch (const files::CommandError &error) {
            // The open document has not been touched yet, so returning here leaves it and the
            // journal as they were.
            if (named) {
                outcome.notes.push_back(error.what());
                outcome.notes.push_back("The unsaved changes to " + quoted(name)
                                        + " are kept: recover them once the file can be read.");
                return outcome;
            }
            outcome.notes.push_back(error.what()); // the changes go onto the rows read before it
        }
    }
    // Replay stops at the first change that does not fit; rows and states keep those applied
    // before it.
    const ReplayOutcome replay = ReplayRecords(parsed.changes, rows, states);
    commands.OpenRecovered(std::move(rows), std::move(states), named ? base.path : std::string(), named ? base.stamp : std::nullopt);
    outcome.recovered = true;
    // The old journal is carried on with only if replaying it onto its base would give these same
    // rows again. Otherwise goOnFrom retires it, and the next change starts a journal with a
    // snapshot. The call has to follow OpenRecovered, since replacing the document's rows makes
    // the journal drop its path and count.
    const bool whole = replay.complete() && parsed.end != JournalEnd::Damaged;
    journal.goOnFrom(std::move(file), parsed, whole && (base.kind != BaseKind::File || named));

    if (base.kind == BaseKind::File && !named)
        outcome.notes.push_back(
            "The file " + quoted(base.path)
            + (now ? " has changed on disk since the unsaved changes to it were made."
                   : " is no longer there.")
            + " They are recovered into an unnamed document; the file is left as it is.");
    // Left out when the replay stopped early, as the note below then gives the lower number: with
    // 7 of 12 changes applied, "up to change 12" would be wrong.
    if (parsed.end == JournalEnd::Damaged && replay.complete())
        outcome.notes.push_back("The recovery journal of " + quoted(name) + " is damaged after change "
                                + std::to_string(parsed.changeCount())
                                + ": the changes up to it are recovered, those after it are lost.");
    if (!replay.complete())
        outcome.notes.push_back("Only " + std::to_string(replay.changes) + " of the "
                                + std::to_string(parsed.changeCount())
                                + " unsaved changes could be recovered: the next one does not fit, as "
                                + replay.fault + ".");
    return outcome;
}

} // namespace quillet::recovery
