/*
 * Adds the memory and check actions to the window's menus, creates the service and the suggestions
 * pane behind them, and answers each action when it is triggered. The handlers hold no data of
 * their own: source texts and row states come from the source column, translations from the
 * content model, matches from the memory service. Export and fill both need an open source text
 * and end in a message saying what was done. Changed check settings are stored first and then
 * handed to the source column.
 */
#include "ui/memorycommands.h"

#include "files/platformerror.h"
#include "files/textfile.h"
#include "memory/tmxwriter.h"
#include "translation/translationcheck.h"
#include "ui/checksettingsdialog.h"
#include "ui/contentmodel.h"
#include "ui/memorydialog.h"
#include "ui/memoryservice.h"
#include "ui/pathtext.h"
#include "ui/sourcecolumn.h"
#include "ui/suggestionspane.h"
#include "ui/userprompts.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

namespace quillet::ui {

// The service is a child of this object, and this object and the four actions are children of the
// window, so Qt deletes them with it and no destructor is needed.
MemoryCommands::MemoryCommands(QMainWindow *window, document::OpenDocument &document, SourceColumn *source,
                               ContentModel *model, ContentTable *table, QMenu *fileMenu, QAction *fileBefore,
                               QMenu *editMenu, QMenu *viewMenu, QStatusBar *statusBar, UserPrompts &prompts)
    : QObject(window)
    , m_window(window)
    , m_document(document)
    , m_source(source)
    , m_model(model)
    , m_prompts(prompts)
{
    auto item = [window](const char *name, const QString &caption) {
        auto *action = new QAction(caption, window);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    TranslationMemory1 = item("TranslationMemory1", QStringLiteral("Translation Memory\u2026"));
    ExportTmx1 = item("ExportTmx1", QStringLiteral("Export TMX\u2026"));
    // Each insert lands directly before fileBefore, so the calls run in reading order: separator,
    // Translation Memory, Export TMX, then fileBefore.
    fileMenu->insertSeparator(fileBefore)->setObjectName(QStringLiteral("N20"));
    fileMenu->insertAction(fileBefore, TranslationMemory1);
    fileMenu->insertAction(fileBefore, ExportTmx1);

    // The service must exist before the pane, which is given its pointer.
    m_memory = new MemoryService(source, model, statusBar, this);
    m_suggestions = new SuggestionsPane(m_memory, source, table, window, editMenu, viewMenu);

    FillFromMemory1 = item("FillFromMemory1", QStringLiteral("Fill From Memory"));
    CheckSettings1 = item("CheckSettings1", QStringLiteral("Check Settings\u2026"));
    editMenu->addSeparator()->setObjectName(QStringLiteral("N22"));
    editMenu->addAction(FillFromMemory1);
    editMenu->addAction(CheckSettings1);

    connect(TranslationMemory1, &QAction::triggered, this, &MemoryCommands::TranslationMemory1Click);
    connect(ExportTmx1, &QAction::triggered, this, &MemoryCommands::ExportTmx1Click);
    connect(FillFromMemory1, &QAction::triggered, this, &MemoryCommands::FillFromMemory1Click);
    connect(CheckSettings1, &QAction::triggered, this, &MemoryCommands::CheckSettings1Click);
}

void MemoryCommands::TranslationMemory1Click()
{
    // The dialog passes each change to the service as it is made, so the result of exec() is not
    // needed and closing it undoes nothing.
    MemoryDialog dialog(m_memory, m_prompts, m_window);
    dialog.exec();
}

void MemoryCommands::ExportTmx1Click()
{
    const translation::TranslationStates &states = m_source->states();
    if (!states.hasSource()) {
        m_prompts.message(m_window, QStringLiteral("Open the source text first: the TMX pairs each of its texts "
                                                   "with the translation."));
        return;
    }
    std::string path = m_prompts.saveFileOfType(m_window, QStringLiteral("Export TMX"), UserPrompts::tmxFiles());
    if (path.empty())
        return;
    // The search for a dot starts at the last slash, so a dot in a folder name does not count:
    // "/home/a.b/out" becomes "/home/a.b/out.tmx", while "/home/a.b/out.xml" is kept as typed.
    const size_t slash = path.find_last_of('/');
    if (path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos)
        path += ".tmx"; // a name typed without its extension
    std::vector<memory::TmxUnit> units;
    const document::DocumentTable &rows = m_model->table();
    // Stops at the shorter of the two tables, since r indexes both the states and the content
    // rows.
    for (int r = 0; r < states.rowCount() && r < rows.rowCount(); ++r) {
        // A row goes into the export only if it has a source text and is not flagged untranslated,
        // so the file holds finished pairs only.
        const std::optional<std::string_view> source = states.sourceTextOf(r);
        if (!source || (states.flags(r) & translation::Untranslated))
            continue;
        const document::RowView row = rows.row(r);
        // The unit is named after the source row, and the views are copied into strings that the
        // unit owns.
        units.push_back({std::string(states.source().row(states.sourceRowOf(r)).name), std::string(*source),
                         std::string(row.text)});
    }
    size_t skipped = 0;
    const std::string tmx = memory::WriteTmx(units, memory::kSourceLanguage, memory::kTargetLanguage, &skipped);
    try {
        // The whole TMX is already in memory here, so the file is touched only once the text is
        // complete; a failure is reported and the success message is not reached.
        files::WriteFileSafely(path, tmx, m_document.ioLimits());
    } catch (const files::PlatformError &error) {
        m_prompts.platformError(m_window, QString::fromUtf8(error.what()));
        return;
    }
    // Skipped units were collected but not written: 120 units with 2 skipped are reported as 118
    // exported.
    QString said = QStringLiteral("%1 translated entries exported to %2.").arg(units.size() - skipped).arg(PathText(path));
    if (skipped)
        said += QStringLiteral(" %1 entries hold control characters that TMX cannot carry and were left out.").arg(skipped);
    m_prompts.message(m_window, said);
}

void MemoryCommands::FillFromMemory1Click()
{
    // This test must come before isReady(): without a source the service builds nothing and is
    // never ready, so the user would be told to wait for an index that is not being made.
    if (!m_source->states().hasSource()) {
        m_prompts.message(m_window, QStringLiteral("Open the source text first: rows are filled by their source text."));
        return;
    }
    if (!m_memory->isReady()) {
        m_prompts.message(m_window, QStringLiteral("The translation memory is still being indexed; "
                                                   "the status bar says when it is ready."));
        return;
    }
    // Returns 0 when no row had a usable match, which is reported as "0 rows filled".
    const int filled = m_memory->fillFromMemory();
    m_prompts.message(m_window, filled == 1 ? QStringLiteral("1 row filled from the translation memory.")
                                            : QStringLiteral("%1 rows filled from the translation memory.").arg(filled));
}

void MemoryCommands::CheckSettings1Click()
{
    // The dialog starts from the settings in force, and leaving it without accepting changes
    // neither the stored settings nor the column.
    CheckSettingsDialog dialog(m_source->states().checkSettings(), m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    StoreCheckSettings(dialog.settings());
    m_source->setCheckSettings(dialog.settings());
}

} // namespace quillet::ui
