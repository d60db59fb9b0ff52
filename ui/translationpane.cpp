/*
 * Shows the table's current row for translating: its name, source text, an editor, its problems
 * and lengths. Signals from the table, the model and the source column lead to refresh, which
 * loads the row into the widgets; in the other direction each edit goes through textEdited
 * straight into the model. Two flags keep these paths apart: m_loading while the pane itself fills
 * the editor, m_storing while the model takes an edit and signals back. m_shownText is the text
 * both sides last agreed on. Keys pass through an event filter on the editor before the editor
 * sees them.
 */
#include "ui/translationpane.h"

#include "encoding/cp1251.h"
#include "translation/translationcheck.h"
#include "ui/contentmodel.h"
#include "ui/contenttable.h"
#include "ui/panecompletion.h"
#include "ui/sourcecolumn.h"
#include "ui/tokentextedit.h"
#include "ui/typingkeys.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quillet::ui {

namespace {

constexpr int kSourceLines = 6; // the source text shows this many lines, then scrolls

// Both ends are held to the last valid position, as the match may have been found in a longer
// text. characterCount includes the closing paragraph mark: for "abcd" it is 5, so start 3 with
// length 4 marks 3 to 4.
QTextEdit::ExtraSelection matchMark(TokenTextEdit *edit, int start, int length, const QColor &colour)
{
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(edit->document());
    mark.cursor.setPosition(std::min(start, edit->document()->characterCount() - 1));
    mark.cursor.setPosition(std::min(start + length, edit->document()->characterCount() - 1), QTextCursor::KeepAnchor);
    mark.format.setBackground(colour);
    return mark;
}

QString keyText(const QKeySequence &key)
{
    return key.toString(QKeySequence::NativeText);
}

} // namespace

// The key names come from the same functions that set the shortcuts, so the tool tip follows a
// changed key.
QString TranslationPane::keysText()
{
    return QStringLiteral("Enter: stores the text and goes to the next row\n"
                          "Shift+Enter: a line break (~n~)\n"
                          "~: the tokens at the caret; type on to narrow them, Enter or Tab puts one in, "
                          "Esc keeps what was typed\n")
         + QStringLiteral("%1 / %2: the next / previous row untranslated or with a problem\n")
               .arg(keyText(nextToDoKey()), keyText(previousToDoKey()))
         + QStringLiteral("%1: the source text into the translation\n").arg(keyText(copySourceKey()))
         + QStringLiteral("Esc: back to the table; %1: between the table and this pane").arg(keyText(switchKey()));
}

TranslationPane::TranslationPane(ContentTable *table, SourceColumn *source, TokenPicker *picker, QWidget *parent)
    : QWidget(parent)
    , m_table(table)
    , m_model(table->contentModel())
    , m_source(source)
    , m_picker(picker)
{
    setObjectName(QStringLiteral("TranslationPane"));
    setToolTip(keysText());
    // Opaque: a label that changes as the user types repaints the pane's
    // background behind it, never the dock's frame.
    setAutoFillBackground(true);

    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("PaneName"));
    m_name->setTextFormat(Qt::PlainText);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);

    m_sourcePart = new QWidget(this);
    m_sourcePart->setObjectName(QStringLiteral("PaneSourcePart"));
    m_sourceParts = new QVBoxLayout(m_sourcePart);
    m_sourceParts->setContentsMargins(0, 0, 0, 0);
    m_sourceParts->setSpacing(2);
    m_sourceView = new TokenTextEdit(m_sourcePart);
    m_sourceView->setObjectName(QStringLiteral("PaneSource"));
    m_sourceView->setReadOnly(true);
    m_sourceView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Left out of the Tab order; a click still gives it the focus for selecting and copying.
    m_sourceView->setFocusPolicy(Qt::ClickFocus);
    m_sourceView->fitHeightToText(kSourceLines);
    QPalette sourceLook = m_sourceView->palette();
    sourceLook.setColor(QPalette::Base, palette().color(QPalette::Window));
    m_sourceView->setPalette(sourceLook);
    m_sourceParts->addWidget(m_sourceView);

    m_editor = new TokenTextEdit(this);
    m_editor->setObjectName(QStringLiteral("PaneEditor"));
    m_editor->setUndoRedoEnabled(false); // undo is the document's
    m_editor->setTabChangesFocus(true);
    // Keeps out text that has no Windows-1251 form before it becomes an edit.
    m_editor->setCharacterTest([](const QString &text) { return encoding::ToCp1251(text).has_value(); });
    m_editor->installEventFilter(this);

    m_side = new QWidget(this);
    m_side->setObjectName(QStringLiteral("PaneSide"));
    m_sideLists = new QVBoxLayout(m_side);
    m_sideLists->setContentsMargins(0, 0, 0, 0);
    m_side->hide(); // until a list comes

    m_problems = new QLabel(this);
    m_problems->setObjectName(QStringLiteral("PaneProblems"));
    m_problems->setTextFormat(Qt::PlainText);
    m_problems->setWordWrap(true);
    m_problems->setStyleSheet(QStringLiteral("color: #b00000;"));
    // A line is kept for them, so the editor keeps its size as the first
    // problem comes and the last goes.
    m_problems->setMinimumHeight(m_problems->fontMetrics().lineSpacing());
    m_lengths = new QLabel(this);
    m_lengths->setObjectName(QStringLiteral("PaneLengths"));
    // Of a fixed size, so that a new length lays nothing out again.
    m_lengths->setFixedSize(m_lengths->fontMetrics().horizontalAdvance(QStringLiteral("Source 0000000 \u00B7 Translation 0000000")),
                            m_lengths->fontMetrics().height());

    auto *editorRow = new QHBoxLayout;
    editorRow->setSpacing(4);
    editorRow->addWidget(m_editor, 1);
    editorRow->addWidget(m_side);
    m_underEditor = new QVBoxLayout;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(3);
    layout->addWidget(m_name);
    layout->addWidget(m_sourcePart);
    layout->addLayout(editorRow, 1);
    layout->addLayout(m_underEditor);
    layout->addWidget(m_problems);
    layout->addWidget(m_lengths);

    m_completion = std::make_unique<PaneCompletion>(m_editor, picker);

    auto command = [this](const char *name, const QString &text, const QKeySequence &key) {
        auto *action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        // The keys work while the focus is in the pane or one of its children, and stay free
        // elsewhere in the window.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        return action;
    };
    using namespace quillet::translation;
    NextToDo1 = command("NextToDo1", QStringLiteral("Next Row to Do"), nextToDoKey());
    PreviousToDo1 = command("PreviousToDo1", QStringLiteral("Previous Row to Do"), previousToDoKey());
    CopySource1 = command("CopySource1", QStringLiteral("Copy Source Text"), copySourceKey());
    connect(NextToDo1, &QAction::triggered, this, [this] { m_source->stepTo(Untranslated | kProblemFlags, true); });
    connect(PreviousToDo1, &QAction::triggered, this, [this] { m_source->stepTo(Untranslated | kProblemFlags, false); });
    connect(CopySource1, &QAction::triggered, this, &TranslationPane::copySourceText);

    connect(m_editor, &QPlainTextEdit::textChanged, this, &TranslationPane::textEdited);
    // The caret is remembered for the next reload of the same row. Moves made while loading are
    // skipped, since filling the editor first throws the caret to the start.
    connect(m_editor, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (m_loading)
            return;
        m_lastCaret = m_editor->textCursor().position();
        m_completion->followCaret();
    });
    connect(m_table, &ContentTable::cellClicked, this, &TranslationPane::refresh);
    connect(m_model, &ContentModel::contentsChanged, this, &TranslationPane::refresh);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TranslationPane::refresh);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                // What a cell shows (the look-alike letters, the source
                // column); marks alone change nothing here.
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                    refresh();
            });
    connect(m_source, &SourceColumn::sourceChanged, this, &TranslationPane::refresh);
}

// Defined here because destroying m_completion needs the complete PaneCompletion type.
TranslationPane::~TranslationPane() = default;

void TranslationPane::addSourcePart(QWidget *part)
{
    m_sourceParts->addWidget(part);
}

void TranslationPane::addSideList(QWidget *list)
{
    m_sideLists->addWidget(list);
    m_side->show();
}

void TranslationPane::addUnderEditor(QWidget *part)
{
    m_underEditor->addWidget(part);
}

QString TranslationPane::problemsText() const
{
    return m_problems->text();
}

QString TranslationPane::lengthsText() const
{
    return m_lengths->text();
}

void TranslationPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // refresh does nothing while the pane is hidden, so changes were missed. -2 differs even from
    // a current row of -1, which makes the next refresh treat the row as new and load it in full.
    m_row = -2; // whatever it showed before may have changed meanwhile
    refresh();
}

// Brings each part in line with the current row and may run at any signal, several times for one
// change. The parts therefore compare before they set, and a new row is told from the same row
// changed: the new one also closes the completion list, drops the match mark and puts the caret at
// the end.
void TranslationPane::refresh()
{
    if (!isVisible())
        return;
    const int row = m_table->currentRow();
    const bool newRow = row != m_row;
    m_row = row;
    if (newRow) {
        m_completion->close();
        markMatch(-1, 0, 0, 0, {});
    }
    const QString name = m_model->isDocumentRow(row) ? encoding::FromCp1251(m_model->cellBytes(row, ContentModel::NameColumn))
                                                     : QString();
    if (name != m_name->text())
        m_name->setText(name);
    showSource();
    // While an edit is being stored the model's signals arrive here, but m_shownText is still the
    // old text; loading now would refill the editor under the user's hands.
    if (!m_storing)
        showTranslation(newRow);
    showFindings();
    if (newRow && m_editor->hasFocus())
        m_model->beginCellVisit(); // typing in the next row is a step of its own
}

void TranslationPane::showSource()
{
    const bool open = m_source->states().hasSource();
    m_sourcePart->setVisible(open);
    if (!open)
        return;
    const std::optional<std::string_view> source = m_source->sourceText(m_row);
    const QString text = source ? encoding::FromCp1251(*source) : QString();
    // Setting the same text again would lose the reader's selection and scroll position.
    if (text != m_sourceView->rawText())
        m_sourceView->setShownText(text);
}

void TranslationPane::showTranslation(bool newRow)
{
    // A row of the document or the placeholder of an empty one, which
    // typing turns into a row, as in the table.
    m_editor->setReadOnly(m_row < 0);
    const QString text = m_row < 0 ? QString() : m_model->index(m_row, ContentModel::TextColumn).data(Qt::EditRole).toString();
    // The same row with the same text is left alone, which keeps caret and selection. A new row is
    // loaded even if its text is equal, so that the caret goes to its end.
    if (!newRow && text == m_shownText)
        return;
    // A caret at 9 in a text that has shrunk to 5 characters lands at 5.
    const int caret = newRow ? static_cast<int>(text.size()) : std::min<int>(m_lastCaret, static_cast<int>(text.size()));
    // Filling the editor emits textChanged and cursorPositionChanged; the flag keeps textEdited
    // from storing the text back and the completion list from following the caret.
    m_loading = true;
    m_editor->setShownText(text);
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(caret);
    m_editor->setTextCursor(cursor);
    m_loading = false;
    m_shownText = text;
    m_lastCaret = caret;
}

void TranslationPane::showFindings()
{
    const QString problems = m_source->rowReasons(m_row);
    if (problems != m_problems->text())
        m_problems->setText(problems);
    // Characters here and bytes for the source below are comparable, because Windows-1251 uses one
    // byte per character. It counts m_shownText, so that has to be up to date before the call.
    const int translation = static_cast<int>(m_shownText.size());
    if (m_source->states().hasSource()) {
        const std::optional<std::string_view> source = m_source->sourceText(m_row);
        m_lengths->setText(QStringLiteral("Source %1 \u00B7 Translation %2")
                               .arg(source ? static_cast<int>(source->size()) : 0)
                               .arg(translation));
    } else {
        m_lengths->setText(QStringLiteral("Translation %1").arg(translation));
    }
}

// Stores the editor's text in the model at each change, so leaving the row or the pane has nothing
// left to save. m_shownText moves on after the model has accepted the text; until then it is what
// a refused edit is put back to.
void TranslationPane::textEdited()
{
    if (m_loading)
        return;
    const QString text = m_editor->rawText();
    if (text == m_shownText)
        return; // only the look changed
    m_storing = true;
    const ContentModel::Store stored = m_model->storeCell(m_row, ContentModel::TextColumn, text);
    m_storing = false;
    if (stored != ContentModel::Store::Stored) {
        // Refused (what the editor's test let through): the text as it was.
        m_loading = true;
        m_editor->setShownText(m_shownText);
        QTextCursor cursor = m_editor->textCursor();
        cursor.setPosition(std::min<int>(m_lastCaret, static_cast<int>(m_shownText.size())));
        m_editor->setTextCursor(cursor);
        m_loading = false;
        return;
    }
    // Set before showFindings, which takes the translation's length from it; the refresh during
    // the store still counted the old text.
    m_shownText = text;
    m_lastCaret = m_editor->textCursor().position();
    showFindings();
    // editorKey sets the flag just before the editor inserts the "~"; exchange clears it, so it
    // counts for one stored edit. A pasted "~" does not set it.
    m_completion->followTyping(std::exchange(m_typedTilde, false));
}

// Marks a match in the source text or the editor if it lies in the row shown. Both lists are set
// each time, so a call with row -1, length 0 or another row clears the old mark, which refresh
// uses on a new row.
void TranslationPane::markMatch(int row, int column, int start, int length, const QColor &colour)
{
    QList<QTextEdit::ExtraSelection> inSource, inText;
    if (row >= 0 && row == m_row && length > 0) {
        if (column == ContentModel::SourceColumn)
            inSource << matchMark(m_sourceView, start, length, colour);
        else if (column == ContentModel::TextColumn)
            inText << matchMark(m_editor, start, length, colour);
    }
    m_sourceView->setExtraSelections(inSource);
    m_editor->setExtraSelections(inText);
}

void TranslationPane::focusEditor()
{
    m_editor->setFocus(Qt::OtherFocusReason);
}

bool TranslationPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            if (overridesShortcut(static_cast<QKeyEvent *>(event))) {
                // An accepted override would send the key to the editor as plain typing. Left
                // ignored, and kept from the editor by returning true, it goes on to Qt's shortcut
                // handling.
                event->ignore(); // the window's command runs
                return true;
            }
            break;
        case QEvent::KeyPress:
            return editorKey(static_cast<QKeyEvent *>(event));
        case QEvent::FocusIn:
            m_model->beginCellVisit(); // typing here is an undo step of its own
            break;
        case QEvent::FocusOut:
            // The list belongs to typing at this caret, so it does not stay open once the keyboard
            // is elsewhere.
            m_completion->close();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TranslationPane::overridesShortcut(QKeyEvent *key) const
{
    // A command's key (Undo, Add row, the pane's own) runs the command
    // rather than the editor's binding of the same key; plain typing keys
    // and the completion list's keys stay the editor's.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool functionKey = key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35;
    if (mods == Qt::NoModifier && !functionKey)
        return false;
    const QKeySequence pressed(key->keyCombination());
    // Searched at each such key, so actions added later are found too. A disabled action does not
    // count and leaves the key to the editor.
    const QList<QAction *> actions = m_table->window()->findChildren<QAction *>();
    return std::any_of(actions.begin(), actions.end(),
                       [&](QAction *a) { return a->isEnabled() && a->shortcuts().contains(pressed); });
}

// Returns true when the key is used up and the editor must not see it. The order matters: an open
// completion list comes first, so that Enter chooses a token instead of leaving the row and Escape
// closes the list before a second one goes to the table.
bool TranslationPane::editorKey(QKeyEvent *key)
{
    if (m_completion->isOpen() && m_picker->completionKey(key))
        return true;
    // The keypad's Enter carries a modifier of its own, which would otherwise fail the comparisons
    // below.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::NoModifier) {
            goToNextRow();
            return true;
        }
        if (mods == Qt::ShiftModifier) {
            m_completion->close();
            // Goes in as an ordinary edit, so textEdited stores it. m_typedTilde is not set, as no
            // "~" key was pressed.
            m_editor->textCursor().insertText(QStringLiteral("~n~"));
            return true;
        }
        return false;
    case Qt::Key_Escape:
        m_table->setFocus(Qt::OtherFocusReason);
        return true;
    default:
        break;
    }
    if (PassWithoutCharacter(m_editor, key))
        return true; // Alt+E and the like type nothing
    if (key->text() == u"~")
        m_typedTilde = true;
    return false;
}

// The row left behind is already stored by textEdited. With no row to go to it beeps and the
// editor stays on its row, with the completion list closed.
void TranslationPane::goToNextRow()
{
    m_completion->close();
    const int next = m_table->shownNeighbour(m_row, 1);
    if (next < 0) {
        QApplication::beep();
        return;
    }
    m_table->goToCell(next, ContentModel::TextColumn);
    m_table->scrollToCell(next, ContentModel::TextColumn);
}

void TranslationPane::copySourceText()
{
    const std::optional<std::string_view> source = m_source->sourceText(m_row);
    // A translation that already equals the source is not written again, which would make an undo
    // step that changes nothing.
    if (!source || m_model->cellBytes(m_row, ContentModel::TextColumn) == *source) {
        QApplication::beep();
        return;
    }
    m_completion->close();
    // Row and bytes are taken before the change: the model's signals run refresh, which sets
    // m_row, and source is a view of text held elsewhere.
    const int row = m_row;
    const std::string bytes(*source);
    m_model->replaceCells(
        [&](document::DocumentTable &rows) {
            document::CellChanges changes;
            // The old text is recorded before setText overwrites it. The editor is not touched
            // here; with m_storing false, the refresh that follows the model's signal loads the
            // new text.
            changes.add(row, ContentModel::TextColumn, rows.row(row).text);
            rows.setText(row, bytes);
            return changes;
        },
        QStringLiteral("Copy Source Text"));
    m_model->beginCellVisit(); // typing on is a step of its own
}

} // namespace quillet::ui
