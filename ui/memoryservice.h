#pragma once

// The translation memory of the window: the entries the user chose (FXT
// pairs and TMX files, kept in the user's settings, group "memory") and the
// source texts of the open document, read and indexed on a thread of its
// own whenever a source text opens or the entries change; the status bar
// shows the progress meanwhile and the window goes on. It gives the
// suggestions for a row and fills untranslated rows from 100 % matches.

#include "memory/memorybuild.h"
#include "memory/suggestions.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class QLabel;
class QStatusBar;

namespace quillet::ui {

class ContentModel;
class SourceColumn;

class MemoryService : public QObject
{
    Q_OBJECT
public:
    MemoryService(SourceColumn *source, ContentModel *model, QStatusBar *statusBar, QObject *parent);
    // Stops a build under way and waits for its thread.
    ~MemoryService() override;

    // The entries in use, in order.
    const std::vector<memory::MemoryEntry> &entries() const { return m_entries; }
    // Uses entries from now on, keeps them in the user's settings, and
    // builds the memory again.
    void setEntries(std::vector<memory::MemoryEntry> entries);

    // Whether the memory of the current entries and source is ready.
    bool isReady() const { return m_ready; }
    // Whether a build is under way.
    bool isBuilding() const { return m_job != nullptr; }
    // The memory last built (empty until one is ready).
    const memory::TranslationMemory &memory() const { return m_memory; }

    // Returns up to three suggestions for document row row, best first;
    // none without a source text for it or while the memory is not ready.
    std::vector<memory::Suggestion> suggestionsFor(int row) const;

    // Gives every untranslated row whose source text has a 100 % match that
    // translation, as one undo step. Returns how many rows were filled.
    int fillFromMemory();

    // Builds the memory again from the entries and the open source.
    void rebuild();
    // Waits until the build under way has finished and its memory is in
    // place (for tests and benchmarks).
    void waitForBuild();

signals:
    // A new memory is in place (or the old one went with the source).
    void memoryChanged();

private:
    struct Job;
    void finished(std::shared_ptr<Job> job);
    void stopBuild();
    void showProgress(int percent);
    // The translation of memory unit i as offered for document row row.
    std::optional<std::string> translationOf(size_t i, int row) const;

    SourceColumn *m_source;
    ContentModel *m_model;
    QLabel *m_progress;
    std::vector<memory::MemoryEntry> m_entries;
    memory::TranslationMemory m_memory;
    bool m_ready = false;
    std::shared_ptr<Job> m_job;
    std::thread m_thread;
};

// Returns the entries kept in the user's settings.
std::vector<memory::MemoryEntry> LoadMemoryEntries();
// Keeps entries in the user's settings.
void StoreMemoryEntries(const std::vector<memory::MemoryEntry> &entries);

} // namespace quillet::ui
