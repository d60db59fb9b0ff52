/*
 * Keeps the user's memory entries and builds the searchable memory from them and the open source
 * text on a worker thread. rebuild() stops the build under way, collects the document's texts, and
 * starts a thread that works on a shared Job. The worker posts progress and the end of the build
 * to this object's thread, where finished() moves the result into m_memory and announces it.
 * m_memory, m_ready and m_job are touched on that thread only, so lookups need no lock. Queued
 * calls from a stopped build are recognised by comparing their job with m_job.
 */
#include "ui/memoryservice.h"

#include "translation/translationcheck.h"
#include "ui/contentmodel.h"
#include "ui/sourcecolumn.h"
#include "ui/usersettings.h"

#include <QLabel>
#include <QMetaObject>
#include <QStatusBar>

namespace quillet::ui {

using namespace quillet::memory;

namespace {

const QString kGroup = QStringLiteral("memory");

// Paths are stored as bytes, not as QString, so that one which is not valid UTF-8 comes back
// unchanged.
QByteArray bytesOf(const std::string &s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

// Reads what StoreMemoryEntries() writes, so keys and types must stay the same in both. A kind
// other than "tmx" is taken as an FXT pair, keys that were not written load as empty strings, and
// an entry without a path is dropped.
std::vector<MemoryEntry> LoadMemoryEntries()
{
    const std::unique_ptr<QSettings> kept = OpenUserSettings();
    std::vector<MemoryEntry> entries;
    const int n = kept->beginReadArray(kGroup);
    for (int i = 0; i < n; ++i) {
        kept->setArrayIndex(i);
        MemoryEntry e;
        e.kind = kept->value(QStringLiteral("kind")).toString() == QStringLiteral("tmx") ? MemoryEntry::Kind::Tmx
                                                                                         : MemoryEntry::Kind::FxtPair;
        e.path = kept->value(QStringLiteral("path")).toByteArray().toStdString();
        e.translationPath = kept->value(QStringLiteral("translation")).toByteArray().toStdString();
        e.sourceLanguage = kept->value(QStringLiteral("source-language")).toString().toStdString();
        e.targetLanguage = kept->value(QStringLiteral("target-language")).toString().toStdString();
        if (!e.path.empty())
            entries.push_back(std::move(e));
    }
    kept->endArray();
    return entries;
}

void StoreMemoryEntries(const std::vector<MemoryEntry> &entries)
{
    const std::unique_ptr<QSettings> kept = OpenUserSettings();
    // Clears the old array first; otherwise going from three entries to two would leave the third
    // one's keys behind, and an entry of another kind could keep keys it no longer uses.
    kept->remove(kGroup);
    kept->beginWriteArray(kGroup, static_cast<int>(entries.size()));
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const MemoryEntry &e = entries[static_cast<size_t>(i)];
        kept->setArrayIndex(i);
        const bool tmx = e.kind == MemoryEntry::Kind::Tmx;
        kept->setValue(QStringLiteral("kind"), tmx ? QStringLiteral("tmx") : QStringLiteral("fxt"));
        kept->setValue(QStringLiteral("path"), bytesOf(e.path));
        if (tmx) {
            kept->setValue(QStringLiteral("source-language"), QString::fromStdString(e.sourceLanguage));
            kept->setValue(QStringLiteral("target-language"), QString::fromStdString(e.targetLanguage));
        } else {
            kept->setValue(QStringLiteral("translation"), bytesOf(e.translationPath));
        }
    }
    kept->endArray();
}

// One build: what it reads, what it makes, and its stop.
struct MemoryService::Job
{
    // Filled before the thread starts and left to the worker from then on.
    MemoryUnits document;
    // A copy, so setEntries() and the list's readers never share a vector with the worker.
    std::vector<MemoryEntry> entries;
    TranslationMemory memory;
    // Set by stopBuild() while the worker runs, hence atomic. The other fields need no lock,
    // because the result is read only after the thread is joined.
    std::atomic<bool> cancel = false;
    bool built = false;
};

// Loads the entries but starts no build; the first one comes with sourceChanged or setEntries().
MemoryService::MemoryService(SourceColumn *source, ContentModel *model, QStatusBar *statusBar, QObject *parent)
    : QObject(parent)
    , m_source(source)
    , m_model(model)
    , m_entries(LoadMemoryEntries())
{
    m_progress = new QLabel(statusBar);
    m_progress->setObjectName(QStringLiteral("MemoryProgress"));
    statusBar->addWidget(m_progress);
    m_progress->hide();
    connect(m_source, &SourceColumn::sourceChanged, this, &MemoryService::rebuild);
}

MemoryService::~MemoryService()
{
    // Destroying a std::thread that is still joinable ends the program, and the worker also uses
    // this object to post its calls.
    stopBuild();
}

// Blocks until the worker returns, so cancel must be set before the join or the caller would sit
// through the whole build. Dropping m_job makes calls already queued by that build count as
// outdated. With no build under way it does nothing.
void MemoryService::stopBuild()
{
    if (m_job)
        m_job->cancel = true;
    if (m_thread.joinable())
        m_thread.join();
    m_job.reset();
}

void MemoryService::setEntries(std::vector<MemoryEntry> entries)
{
    m_entries = std::move(entries);
    StoreMemoryEntries(m_entries);
    rebuild();
}

void MemoryService::rebuild()
{
    // Must come first: assigning to m_thread below while it is still joinable would end the
    // program.
    stopBuild();
    m_ready = false;
    // The old document units refer to rows of the earlier source by number, so they must not be
    // used with a new one.
    m_memory = TranslationMemory();
    const translation::TranslationStates &states = m_source->states();
    // Without a source no build starts, even if there are entries, and the memory stays empty and
    // not ready.
    if (!states.hasSource()) {
        m_progress->hide();
        emit memoryChanged();
        return;
    }
    auto job = std::make_shared<Job>();
    job->entries = m_entries;
    // The document's source texts; their translations are looked up in the
    // rows when asked for, so typing needs no new index.
    const document::DocumentTable &source = states.source();
    for (int j = 0; j < source.rowCount(); ++j) {
        const document::RowView r = source.row(j);
        // The row number j is kept as the unit's tag, from which translationOf() later finds the
        // document row.
        if (!r.name.empty() && !r.text.empty())
            job->document.add(r.text, {}, kDocumentOrigin, j);
    }
    m_job = job;
    showProgress(0);
    // The lambda holds its own reference to the job, which therefore lives on after stopBuild() or
    // finished() resets m_job.
    m_thread = std::thread([this, job] {
        auto tell = [this, job](int percent) {
            // Runs on the worker, and widgets belong to the GUI thread, so the update is queued.
            // The job is compared when the call arrives, as the build may have been stopped in
            // between.
            QMetaObject::invokeMethod(this, [this, job, percent] {
                if (job == m_job)
                    showProgress(percent);
            }, Qt::QueuedConnection);
        };
        job->built = BuildMemory(job->memory, job->document, job->entries, tell, job->cancel);
        QMetaObject::invokeMethod(this, [this, job] { finished(job); }, Qt::QueuedConnection);
    });
    // Tells listeners that the old memory is gone; isReady() is false until finished() emits the
    // signal again.
    emit memoryChanged();
}

void MemoryService::waitForBuild()
{
    if (!m_job)
        return;
    if (m_thread.joinable())
        m_thread.join();
    // Called directly, so no event loop is needed. The worker's own queued call arrives later,
    // finds m_job already reset and returns.
    finished(m_job);
}

void MemoryService::finished(std::shared_ptr<Job> job)
{
    if (job != m_job)
        return; // an earlier build, stopped since
    // The worker has nothing left to do but return, so the wait is short. It makes the job's
    // results complete for this thread and leaves m_thread free for the next build.
    if (m_thread.joinable())
        m_thread.join();
    m_job.reset();
    // The build did not complete: m_memory stays empty and m_ready false, as rebuild() left them.
    if (!job->built) {
        m_progress->hide();
        return;
    }
    m_memory = std::move(job->memory);
    m_ready = true;
    size_t problems = 0;
    // There is one string for each entry, empty if it was read: "", "bad header", "" counts as one
    // problem.
    for (const std::string &p : m_memory.problems)
        problems += p.empty() ? 0 : 1;
    m_progress->setText(problems ? QStringLiteral("memory: %1 units, %2 entries unreadable")
                                       .arg(m_memory.units.size())
                                       .arg(problems)
                                 : QStringLiteral("memory: %1 units").arg(m_memory.units.size()));
    m_progress->show();
    // Emitted last, since listeners read memory() and isReady() straight away.
    emit memoryChanged();
}

void MemoryService::showProgress(int percent)
{
    m_progress->setText(QStringLiteral("memory: indexing %1 %").arg(percent));
    m_progress->show();
}

// Units from entries carry their own translation. A document unit holds only a source text, so its
// translation is read from the table as it is now, and an edited row is offered with its new text
// without a rebuild.
std::optional<std::string> MemoryService::translationOf(size_t i, int row) const
{
    const MemoryUnits &units = m_memory.units;
    if (units.origin(i) != kDocumentOrigin)
        return std::string(units.translation(i));
    const translation::TranslationStates &states = m_source->states();
    const int r = states.documentRowOfSource(units.tag(i));
    // Gives nothing if the source text has no row in the document, if that row is the one asking,
    // which would be offered its own text, or if it is not yet translated.
    if (r < 0 || r == row || r >= states.rowCount() || (states.flags(r) & translation::Untranslated))
        return std::nullopt;
    return std::string(m_model->table().row(r).text);
}

std::vector<Suggestion> MemoryService::suggestionsFor(int row) const
{
    const translation::TranslationStates &states = m_source->states();
    if (!m_ready || row < 0 || row >= states.rowCount())
        return {};
    const std::optional<std::string_view> source = states.sourceTextOf(row);
    if (!source || source->empty())
        return {};
    // The lambda passes the asking row along, so that translationOf() can leave it out.
    return Suggest(m_memory.index, m_memory.units, *source, [&](size_t i) { return translationOf(i, row); });
}

int MemoryService::fillFromMemory()
{
    if (!m_ready)
        return 0;
    const translation::TranslationStates &states = m_source->states();
    // The rows and their translations first: filling one row must not make
    // it the translation another row is filled from.
    std::vector<std::pair<int, std::string>> fills;
    for (int r = 0; r < states.rowCount(); ++r) {
        if (!(states.flags(r) & translation::Untranslated))
            continue;
        const std::optional<std::string_view> source = states.sourceTextOf(r);
        if (!source || source->empty())
            continue;
        std::optional<std::string> t =
            ExactTranslation(m_memory.index, m_memory.units, *source, [&](size_t i) { return translationOf(i, r); });
        // A match equal to the source text is not written, and the row stays out of the count.
        if (t && *t != *source)
            fills.emplace_back(r, std::move(*t));
    }
    // Returns before replaceCells(), so a run without matches makes no edit.
    if (fills.empty())
        return 0;
    m_model->replaceCells(
        [&fills](document::DocumentTable &table) {
            document::CellChanges changes;
            changes.reserve(fills.size());
            for (const auto &[row, text] : fills) {
                // The old text must be recorded before setText() replaces it, or undo would have
                // nothing to restore.
                changes.add(row, ContentModel::TextColumn, table.row(row).text);
                table.setText(row, text);
            }
            return changes;
        },
        QStringLiteral("Fill From Memory"));
    return static_cast<int>(fills.size());
}

} // namespace quillet::ui
