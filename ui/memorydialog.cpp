/*
 * Shows the memory's entries in a list and lets the user add and remove them. Each change follows
 * one path: copy the service's entries, alter the copy, and give it back through setEntries(),
 * which stores it and starts a new build. The service then emits memoryChanged, and showEntries()
 * draws the list anew, so the handlers do not touch the list themselves. List row 0 stands for the
 * open document and entry e sits at row e + 1, an offset that drawing, removing and the Remove
 * button all depend on.
 */
#include "ui/memorydialog.h"

#include "files/platformerror.h"
#include "memory/tmxreader.h"
#include "ui/memoryservice.h"
#include "ui/pathtext.h"
#include "ui/userprompts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet::ui {

using namespace quillet::memory;

MemoryDialog::MemoryDialog(MemoryService *memory, UserPrompts &prompts, QWidget *parent)
    : QDialog(parent)
    , m_memory(memory)
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("MemoryDialog"));
    setWindowTitle(QStringLiteral("Translation Memory"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Suggestions and Fill From Memory come from:"), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("MemoryEntries"));
    layout->addWidget(m_list);
    auto *buttons = new QHBoxLayout;
    m_addPair = new QPushButton(QStringLiteral("Add FXT Pair\u2026"), this);
    m_addTmx = new QPushButton(QStringLiteral("Add TMX\u2026"), this);
    m_remove = new QPushButton(QStringLiteral("Remove"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then open
    // a file prompt or remove an entry.
    for (QPushButton *b : {m_addPair, m_addTmx, m_remove}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(close);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_addPair, &QPushButton::clicked, this, &MemoryDialog::addPair);
    connect(m_addTmx, &QPushButton::clicked, this, &MemoryDialog::addTmx);
    connect(m_remove, &QPushButton::clicked, this, &MemoryDialog::removeSelected);
    // Row 0 is the document's own text, which cannot be removed, and -1 means no selection; both
    // disable Remove.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { m_remove->setEnabled(row > 0); });
    // Arrives when a build starts and again when its memory is in place, so an open dialog first
    // lists the entries bare and later with their counts.
    connect(m_memory, &MemoryService::memoryChanged, this, &MemoryDialog::showEntries);
    resize(560, 300);
    showEntries();
}

void MemoryDialog::showEntries()
{
    // clear() loses the selection, so it is remembered here and restored at the end.
    const int selected = m_list->currentRow();
    m_list->clear();
    const TranslationMemory &built = m_memory->memory();
    const bool ready = m_memory->isReady();
    // The document's share is what remains after the entries' counts are taken off the total: 1200
    // units with entries of 300 and 400 leave 500.
    size_t documentUnits = built.units.size();
    for (size_t n : built.unitsPerEntry)
        documentUnits -= n;
    m_list->addItem(ready ? QStringLiteral("This document's source text (%1 units)").arg(documentUnits)
                          : QStringLiteral("This document's source text (when one is open)"));
    const std::vector<MemoryEntry> &entries = m_memory->entries();
    for (size_t e = 0; e < entries.size(); ++e) {
        const MemoryEntry &entry = entries[e];
        QString text = entry.kind == MemoryEntry::Kind::Tmx
            ? QStringLiteral("%1. TMX %2, %3 \u2192 %4")
                  .arg(e + 1)
                  .arg(PathText(entry.path), QString::fromStdString(entry.sourceLanguage),
                       QString::fromStdString(entry.targetLanguage))
            : QStringLiteral("%1. FXT pair %2 \u2192 %3").arg(e + 1).arg(PathText(entry.path), PathText(entry.translationPath));
        // Problems and counts belong to the last build and match the entries by index, so they are
        // read only when the memory is ready and the index is within range.
        if (ready && e < built.problems.size() && !built.problems[e].empty())
            text += QStringLiteral(": cannot be read: ") + QString::fromStdString(built.problems[e]);
        else if (ready && e < built.unitsPerEntry.size())
            text += QStringLiteral(" (%1 units)").arg(built.unitsPerEntry[e]);
        m_list->addItem(text);
    }
    // Keeps the selection within the new list: with three entries and row 3 selected, removing
    // that entry leaves rows 0 to 2, and min(3, 2) selects row 2. On the first call the row is -1
    // and stays so.
    m_list->setCurrentRow(std::min(selected, m_list->count() - 1));
    // Set directly because currentRowChanged is not emitted when the row stays the same, as on the
    // first call, where a new button would otherwise be enabled.
    m_remove->setEnabled(m_list->currentRow() > 0);
}

// Cancelling either prompt adds nothing. The files are not read here; one that the build cannot
// read is marked in the list afterwards.
void MemoryDialog::addPair()
{
    const std::string source = m_prompts.openFileOfType(this, QStringLiteral("Source Text of the Pair"),
                                                        UserPrompts::fxtFiles());
    if (source.empty())
        return;
    const std::string translation = m_prompts.openFileOfType(this, QStringLiteral("Translation of the Pair"),
                                                             UserPrompts::fxtFiles());
    if (translation.empty())
        return;
    std::vector<MemoryEntry> entries = m_memory->entries();
    entries.push_back({MemoryEntry::Kind::FxtPair, source, translation, {}, {}});
    m_memory->setEntries(std::move(entries));
}

void MemoryDialog::addTmx()
{
    const std::string path = m_prompts.openFileOfType(this, QStringLiteral("Add TMX File"), UserPrompts::tmxFiles());
    if (path.empty())
        return;
    std::vector<std::string> languages;
    // The languages are needed before the entry can be made, so a file that fails here is reported
    // at once and not added.
    try {
        languages = TmxLanguages(path);
    } catch (const files::CommandError &error) {
        m_prompts.error(this, QString::fromUtf8(error.what()));
        return;
    }
    // Every ordered pair, the header's source language first.
    QStringList items;
    // Runs parallel to items, so the chosen index finds its pair. Languages en, fr, de give six:
    // en-fr, en-de, fr-en, fr-de, de-en, de-fr; choosing index 1 adds en to de.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string &from : languages)
        for (const std::string &to : languages)
            if (from != to) {
                pairs.emplace_back(from, to);
                items << QStringLiteral("%1 \u2192 %2").arg(QString::fromStdString(from), QString::fromStdString(to));
            }
    // Happens when the file names fewer than two different languages.
    if (pairs.empty()) {
        m_prompts.error(this, PathText(path) + QStringLiteral(" holds no two languages to translate between."));
        return;
    }
    const int chosen = m_prompts.chooseItem(this, QStringLiteral("Translate from which language to which?"), items);
    // A negative index means that no pair was chosen.
    if (chosen < 0 || chosen >= static_cast<int>(pairs.size()))
        return;
    std::vector<MemoryEntry> entries = m_memory->entries();
    entries.push_back({MemoryEntry::Kind::Tmx, path, {}, pairs[static_cast<size_t>(chosen)].first,
                       pairs[static_cast<size_t>(chosen)].second});
    m_memory->setEntries(std::move(entries));
}

void MemoryDialog::removeSelected()
{
    const int row = m_list->currentRow();
    std::vector<MemoryEntry> entries = m_memory->entries();
    // Guards the erase below, as this method is public and can be called with the document's row
    // or nothing selected.
    if (row < 1 || row > static_cast<int>(entries.size()))
        return;
    // Takes off the document's row: list row 3 is entries[2].
    entries.erase(entries.begin() + (row - 1));
    m_memory->setEntries(std::move(entries));
}

} // namespace quillet::ui
