/*
 * Turns the three review items of the Edit menu into changes of the row states. Each handler gets
 * its row from namedCurrentRow(), has a helper work out the change and passes it to the model's
 * edits() with a name for the step. States are looked up by the row's name, not its number, which
 * is why a row without a name is refused.
 */
#include "ui/reviewcommands.h"

#include "document/rowedits.h"
#include "encoding/cp1251.h"
#include "translation/rowreview.h"
#include "ui/contentmodel.h"
#include "ui/contenttable.h"
#include "ui/sourcecolumn.h"
#include "ui/userprompts.h"
#include "ui/windowaction.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>

namespace quillet::ui {

using namespace quillet::document;
using namespace quillet::translation;

ReviewCommands::ReviewCommands(QMainWindow *window, OpenDocument &document, ContentModel *model, ContentTable *table,
                               SourceColumn *source, QMenu *editMenu, UserPrompts &prompts)
    : QObject(window)
    , m_window(window)
    , m_document(document)
    , m_model(model)
    , m_table(table)
    , m_source(source)
    , m_prompts(prompts)
{
    auto item = [this](const char *name, const QString &caption, const QKeySequence &key) {
        return NewWindowAction(m_window, name, caption, key);
    };
    NeedsReview1 = item("NeedsReview1", QStringLiteral("Needs Review"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    Reviewed1 = item("Reviewed1", QStringLiteral("Reviewed"), QKeySequence(Qt::CTRL | Qt::Key_R));
    EditNote1 = item("EditNote1", QStringLiteral("Note\u2026"), {});
    editMenu->addSeparator()->setObjectName(QStringLiteral("N11"));
    for (QAction *a : {NeedsReview1, Reviewed1, EditNote1})
        editMenu->addAction(a);
    connect(NeedsReview1, &QAction::triggered, this, &ReviewCommands::NeedsReview1Click);
    connect(Reviewed1, &QAction::triggered, this, &ReviewCommands::Reviewed1Click);
    connect(EditNote1, &QAction::triggered, this, &ReviewCommands::EditNote1Click);
    // The filter sits on the application because a key goes first to the widget with the focus,
    // such as an open cell editor.
    qApp->installEventFilter(this);
}

bool ReviewCommands::eventFilter(QObject *watched, QEvent *event)
{
    // The note item has no key, so it is not in the list.
    return LeaveKeyToWindow(watched, event, m_table, {NeedsReview1, Reviewed1});
}

int ReviewCommands::namedCurrentRow() const
{
    const int row = m_table->currentRow();
    // The test for a document row comes first: the table may be on a row that the document does
    // not have, and its name must not be read then.
    if (!m_model->isDocumentRow(row) || m_document.table().row(row).name.empty()) {
        QApplication::beep();
        return -1;
    }
    return row;
}

void ReviewCommands::NeedsReview1Click()
{
    const int row = namedCurrentRow();
    if (row < 0)
        return;
    // The toggles take a list of rows; here it holds the current one alone.
    const int rows[] = {row};
    m_model->edits().setStates(ToggleNeedsReview(m_document.table(), m_document.states(), m_source->states(), rows),
                               "Needs Review", row);
}

void ReviewCommands::Reviewed1Click()
{
    const int row = namedCurrentRow();
    if (row < 0)
        return;
    const int rows[] = {row};
    m_model->edits().setStates(ToggleReviewed(m_document.table(), m_document.states(), m_source->states(), rows),
                               "Reviewed", row);
}

void ReviewCommands::EditNote1Click()
{
    const int row = namedCurrentRow();
    if (row < 0)
        return;
    // A copy, not a view: it is compared with the table after the box has closed, when the table
    // may have changed. The note below can stay a view, since it is turned into a QString before
    // the box opens.
    const std::string name(m_document.table().row(row).name);
    const std::string_view note = m_document.states().state(name).note;
    const std::optional<QString> typed = m_prompts.editText(
        m_window, QStringLiteral("Note"), QStringLiteral("Note on %1:").arg(encoding::FromCp1251(name)),
        QString::fromUtf8(note.data(), static_cast<qsizetype>(note.size())));
    // The box may have run its own event loop: the row is looked up again.
    if (!typed || row >= m_document.table().rowCount() || m_document.table().row(row).name != name)
        return;
    // Keeps the UTF-8 bytes alive through the call below, which gets only a view of them.
    const QByteArray bytes = typed->toUtf8();
    m_model->edits().setStates(NoteChange(m_document.table(), m_document.states(), row,
                                          std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))),
                               "Note", row);
}

} // namespace quillet::ui
