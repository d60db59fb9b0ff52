/*
 * Carries a document's translation over to a new source text. The menu command collects the file
 * names and updateFrom() does the work: it loads the files, compares them with the document, asks
 * about entries the new source lacks, applies the result through the model's edits, opens the new
 * file as the source and reports. Until the edits are applied the document is untouched, so a
 * failed read or a Cancel leaves it as it was.
 */
#include "ui/sourceupdatecommand.h"

#include "document/fxtfile.h"
#include "document/rowedits.h"
#include "encoding/cp1251.h"
#include "files/platformerror.h"
#include "translation/sourceupdate.h"
#include "ui/contentmodel.h"
#include "ui/sourcecolumn.h"
#include "ui/userprompts.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QStringList>

namespace quillet::ui {

using namespace quillet::document;
using namespace quillet::translation;

namespace {

// The names a box lists before it says how many more there are.
constexpr size_t kNamesListed = 15;

// With 20 names this gives 15 lines and then "and 5 more"; with exactly 15 there is no closing
// line.
QString listOf(const std::vector<std::string> &names)
{
    QStringList lines;
    for (size_t i = 0; i < names.size() && i < kNamesListed; ++i)
        lines << encoding::FromCp1251(names[i]);
    if (names.size() > kNamesListed)
        lines << QStringLiteral("\u2026 and %1 more").arg(names.size() - kNamesListed);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

SourceUpdateCommand::SourceUpdateCommand(QMainWindow *window, OpenDocument &document, ContentModel *model,
                                         SourceColumn *source, QMenu *fileMenu, UserPrompts &prompts)
    : QObject(window)
    , m_window(window)
    , m_document(document)
    , m_model(model)
    , m_source(source)
    , m_prompts(prompts)
{
    UpdateFromNewSource1 = new QAction(QStringLiteral("Update From New Source\u2026"), m_window);
    UpdateFromNewSource1->setObjectName(QStringLiteral("UpdateFromNewSource1"));
    const QList<QAction *> items = fileMenu->actions();
    // The item goes right after the close item. If that one is last, the null action makes
    // insertAction() append; if it isn't in the menu, indexOf() gives -1 and the item lands at the
    // top.
    const qsizetype close = items.indexOf(source->CloseSourceText1);
    fileMenu->insertAction(close + 1 < items.size() ? items.at(close + 1) : nullptr, UpdateFromNewSource1);
    connect(UpdateFromNewSource1, &QAction::triggered, this, &SourceUpdateCommand::UpdateFromNewSource1Click);
}

void SourceUpdateCommand::UpdateFromNewSource1Click()
{
    std::string oldPath;
    if (!m_source->states().hasSource()) {
        const UserPrompts::Answer answer = m_prompts.askYesNoCancel(
            m_window, QStringLiteral("No source text is open. Choose the old source text the translation was "
                                     "made from?\n(No compares with the source texts the rows remember.)"));
        if (answer == UserPrompts::Answer::Cancel)
            return;
        if (answer == UserPrompts::Answer::Yes) {
            oldPath = m_prompts.openFileName(m_window);
            // An empty name must end the command here, because updateFrom() takes an empty oldPath
            // as the answer No.
            if (oldPath.empty())
                return;
        }
    }
    const std::string newPath = m_prompts.openFileName(m_window);
    if (!newPath.empty())
        updateFrom(newPath, oldPath);
}

bool SourceUpdateCommand::updateFrom(const std::string &newPath, const std::string &oldPath)
{
    DocumentTable newSource, oldSource;
    // Stays null when neither an open source nor an old file is at hand; the comparison then rests
    // on the source texts the rows remember. An open source wins over oldPath.
    const DocumentTable *old = nullptr;
    try {
        LoadFxtFile(newPath, newSource, m_document.ioLimits());
        if (m_source->states().hasSource()) {
            old = &m_source->states().source();
        } else if (!oldPath.empty()) {
            LoadFxtFile(oldPath, oldSource, m_document.ioLimits());
            old = &oldSource;
        }
    } catch (const files::CommandError &error) {
        m_prompts.platformError(m_window, QString::fromUtf8(error.what()));
        return false;
    }
    // old may point into the source column's own table, so comparing and applying come before
    // openSource() puts another source in its place.
    const SourceUpdate update(m_document.table(), m_document.states(), old, newSource);
    bool removeGone = false;
    if (!update.gone().empty()) {
        const UserPrompts::Answer answer = m_prompts.askYesNoCancel(
            m_window, QStringLiteral("%1 of the document's entries are not in the new source:\n%2\n\nRemove them?")
                          .arg(update.gone().size())
                          .arg(listOf(update.gone())));
        if (answer == UserPrompts::Answer::Cancel)
            return false;
        // No keeps those entries but still carries out the rest of the update; only Cancel gives
        // it up.
        removeGone = answer == UserPrompts::Answer::Yes;
    }
    update.apply(m_model->edits(), removeGone);
    m_source->openSource(newPath, false); // the rows were marked by the update
    QString report = QString::fromStdString(update.summary(removeGone)) + QLatin1Char('.');
    if (!update.changed().empty())
        report += QStringLiteral("\n\nChanged:\n") + listOf(update.changed());
    if (!update.added().empty())
        report += QStringLiteral("\n\nAdded:\n") + listOf(update.added());
    m_prompts.message(m_window, report);
    return true;
}

} // namespace quillet::ui
