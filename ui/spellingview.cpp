/*
 * Finds misspelt words in the Text column, has them underlined, and lets the user step between
 * them, replace them or accept them. A dictionary arrives through useDictionary, either from a
 * caller or from the lookup queued by the constructor, and restart then clears the per-row results
 * in m_spelling and starts the m_slices timer. Each timeout checks some more rows until none are
 * left. The table's delegate calls back into misspeltWords while it paints, and a row the timer
 * has not reached is checked there and then. m_spelling is indexed by document row, so the
 * handlers for edits, insertions and removals compare its row count with the table's before they
 * use a row number.
 */
#include "ui/spellingview.h"

#include "document/opendocument.h"
#include "encoding/cp1251.h"
#include "files/platformerror.h"
#include "spelling/spelldictionary.h"
#include "spelling/userwords.h"
#include "ui/contentmodel.h"
#include "ui/contenttable.h"
#include "ui/tokenmarkdelegate.h"
#include "ui/userprompts.h"
#include "ui/usersettings.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <chrono>

namespace quillet::ui {

namespace {

constexpr auto kSlice = std::chrono::milliseconds(8); // of every event loop turn, while a document is checked
constexpr size_t kSuggestions = 6;
const char kCheckSetting[] = "spelling/check";

} // namespace

// Only wires things up; no word is checked until a dictionary is set. m_spelling is built from
// m_checker, so the class has to declare m_checker before it.
SpellingView::SpellingView(QMainWindow *window, document::OpenDocument &document, ContentModel *model,
                           ContentTable *table, QMenu *viewMenu, QMenu *editMenu, QStatusBar *statusBar,
                           UserPrompts &prompts)
    : QObject(window)
    , m_window(window)
    , m_document(document)
    , m_model(model)
    , m_table(table)
    , m_prompts(prompts)
    , m_statusBar(statusBar)
    , m_count(new QLabel(statusBar))
    , m_slices(new QTimer(this))
    , m_spelling(m_checker)
    , m_userWordsPath(spelling::UserWordsPath())
{
    viewMenu->addSeparator()->setObjectName(QStringLiteral("N13"));
    CheckSpelling1 = viewMenu->addAction(QStringLiteral("Check Spelling"));
    CheckSpelling1->setObjectName(QStringLiteral("CheckSpelling1"));
    CheckSpelling1->setCheckable(true);
    CheckSpelling1->setEnabled(false); // until a dictionary is found

    editMenu->addSeparator()->setObjectName(QStringLiteral("N12"));
    auto item = [this, editMenu](const char *name, const QString &caption, const QKeySequence &key) {
        QAction *action = editMenu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        m_window->addAction(action);
        return action;
    };
    NextMisspelt1 = item("NextMisspelt1", QStringLiteral("Next Misspelt Word"), QKeySequence(Qt::Key_F7));
    PreviousMisspelt1 = item("PreviousMisspelt1", QStringLiteral("Previous Misspelt Word"),
                             QKeySequence(Qt::SHIFT | Qt::Key_F7));
    connect(CheckSpelling1, &QAction::toggled, this, &SpellingView::CheckSpelling1Toggled);
    connect(NextMisspelt1, &QAction::triggered, this, [this] { stepTo(true); });
    connect(PreviousMisspelt1, &QAction::triggered, this, [this] { stepTo(false); });

    m_count->setObjectName(QStringLiteral("SpellingCount"));
    m_count->setToolTip(QStringLiteral("Misspelt words in the texts (F7 goes to the next one)"));
    statusBar->addPermanentWidget(m_count);
    m_count->hide();

    // An interval of 0 fires once per turn of the event loop, after pending events, so input and
    // painting get their turn between slices.
    m_slices->setInterval(0);
    connect(m_slices, &QTimer::timeout, this, &SpellingView::checkSlice);
    connect(m_model, &ContentModel::cellsEdited, this, &SpellingView::cellsEdited);
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsInserted(first, last); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { rowsRemoved(first, last); });
    connect(m_model, &QAbstractItemModel::modelReset, this, &SpellingView::restart);

    // With another delegate on the column the cast gives null: no waves are drawn, and
    // showContextMenu returns without a menu.
    m_delegate = qobject_cast<TokenMarkDelegate *>(table->itemDelegateForColumn(ContentModel::TextColumn));
    if (m_delegate)
        m_delegate->setStretchMarks([this](int row) { return misspeltWords(row); });
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this, &SpellingView::showContextMenu);

    // Sized even before a dictionary exists, because the edit and insertion handlers compare this
    // count with the table's from the start.
    m_spelling.reset(m_document.table().rowCount());
    // Loading a dictionary takes a moment: the window shows first.
    QTimer::singleShot(0, this, &SpellingView::loadSystemDictionary);
}

SpellingView::~SpellingView()
{
    // The table and its delegate may be gone already.
    if (m_delegate)
        m_delegate->setStretchMarks(nullptr);
}

void SpellingView::loadSystemDictionary()
{
    // useDictionary may have been called before the event loop ran; the dictionary set there must
    // not be replaced by the system's.
    if (m_dictionarySought)
        return;
    std::shared_ptr<spelling::SpellDictionary> dictionary;
    if (const auto files = spelling::FindRussianDictionary()) {
        try {
            dictionary = spelling::SpellDictionary::Load(*files);
        } catch (const files::CommandError &error) {
            // useDictionary is skipped here so that its "no dictionary" message does not overwrite
            // the load error. Check Spelling simply stays disabled, as the constructor left it.
            m_statusBar->showMessage(QString::fromUtf8(error.what()));
            m_dictionarySought = true;
            return;
        }
    }
    // When no files were found this passes null, and useDictionary reports it.
    useDictionary(std::move(dictionary));
}

void SpellingView::useDictionary(std::shared_ptr<spelling::SpellDictionary> dictionary)
{
    m_dictionarySought = true;
    const bool found = dictionary != nullptr;
    m_checker.setDictionary(std::move(dictionary));
    m_checker.acceptAll(spelling::ReadUserWords(m_userWordsPath));
    m_checker.readThroughFontMap();
    if (!found)
        m_statusBar->showMessage(QStringLiteral("No Russian dictionary is installed: spelling is not checked"));
    CheckSpelling1->setEnabled(found);
    {
        // Without the blocker, setChecked would run CheckSpelling1Toggled, which stores the state:
        // a session with no dictionary would save "off" as if the user had chosen it.
        const QSignalBlocker quiet(CheckSpelling1);
        CheckSpelling1->setChecked(found && OpenUserSettings()->value(QLatin1String(kCheckSetting), true).toBool());
    }
    restart();
}

// Later additions to the dictionary are written to this path as well. Rows already checked keep
// their results until restart or another recheck.
void SpellingView::setUserWordsPath(const std::string &path)
{
    m_userWordsPath = path;
    m_checker.acceptAll(spelling::ReadUserWords(path));
}

bool SpellingView::checking() const
{
    return m_checker.hasDictionary() && CheckSpelling1->isChecked();
}

void SpellingView::CheckSpelling1Toggled(bool on)
{
    OpenUserSettings()->setValue(QLatin1String(kCheckSetting), on);
    restart();
}

// Drops every row's result, so it suits changes that can affect any row: another dictionary, font
// map or document, or the check switched on or off. When checking is off the timer stops, and the
// repaint removes the waves because misspeltWords then returns nothing.
void SpellingView::restart()
{
    m_checker.readThroughFontMap();
    m_spelling.reset(m_document.table().rowCount());
    if (checking())
        m_slices->start();
    else
        m_slices->stop();
    showCount();
    repaint();
}

void SpellingView::checkAll()
{
    // checkSome returns true once no row is left, the same result that stops the timer in
    // checkSlice. The hour is just a budget too large to matter, and testing checking() keeps the
    // loop from running without a dictionary.
    while (checking() && !m_spelling.checkSome(m_document.table(), std::chrono::hours(1))) {
    }
    m_slices->stop();
    showCount();
}

void SpellingView::checkSlice()
{
    const document::DocumentTable &table = m_document.table();
    // When the counts differ, results would be filed under the wrong rows, so the slice gives up.
    if (!checking() || m_spelling.rowCount() != table.rowCount()) {
        m_slices->stop();
        return;
    }
    // The rows in view first: they are the ones the user reads now.
    const int top = m_table->rowAt(0);
    const int bottom = m_table->rowAt(m_table->viewport()->height() - 1);
    // rowAt gives -1 where there is no row. A top of -1 skips the loop; a bottom of -1 means the
    // rows end above the viewport's lower edge, so the loop runs to top + 100. With top 40 it
    // tries 40 to 140, and the range test below drops those past the end.
    for (int shown = std::max(top, 0); top >= 0 && shown <= (bottom < 0 ? top + 100 : bottom); ++shown) {
        // Shown positions and document rows are different numberings; m_spelling and the table
        // take document rows.
        const int row = m_table->documentRow(shown);
        if (row >= 0 && row < table.rowCount())
            m_spelling.checkRows(table, row, row);
    }
    if (m_spelling.checkSome(table, kSlice))
        m_slices->stop();
    showCount();
}

// Called by the delegate for the Text cells it paints, so it must be quick. m_spelling keeps a
// count per row but not the positions, which are why findMisspelt runs again here; a row with a
// count of 0 returns before that.
std::vector<TextStretch> SpellingView::misspeltWords(int row)
{
    const document::DocumentTable &table = m_document.table();
    if (!checking() || row < 0 || row >= table.rowCount() || m_spelling.rowCount() != table.rowCount())
        return {};
    // A negative count means the row has not been checked yet. Checking it now lets its waves
    // appear in this same paint, and the status bar count follows.
    if (m_spelling.misspeltIn(row) < 0) {
        m_spelling.checkRows(table, row, row);
        showCount();
    }
    if (m_spelling.misspeltIn(row) == 0)
        return {};
    std::vector<spelling::WordSpan> spans;
    m_checker.findMisspelt(table.row(row).text, &spans);
    std::vector<TextStretch> stretches;
    stretches.reserve(spans.size());
    for (const spelling::WordSpan &s : spans)
        stretches.push_back({s.begin, s.length});
    return stretches;
}

QString SpellingView::statusText() const
{
    if (!checking())
        return {};
    const long long misspelt = m_spelling.misspeltWords();
    if (m_spelling.allChecked())
        return QStringLiteral("misspelt words %1").arg(misspelt);
    // At least 1, so that an empty table does not divide by zero. Below, 100LL makes the product
    // 64-bit, and the division rounds down: 999 rows of 1000 show as 99%.
    const int total = std::max(m_spelling.rowCount(), 1);
    return QStringLiteral("checking spelling %1% \u00B7 misspelt words %2")
        .arg(static_cast<int>(100LL * m_spelling.checkedRows() / total))
        .arg(misspelt);
}

void SpellingView::showCount()
{
    const QString text = statusText();
    m_count->setVisible(!text.isEmpty());
    m_count->setText(text);
}

void SpellingView::repaint()
{
    m_table->viewport()->update();
}

void SpellingView::cellsEdited(int firstRow, int lastRow)
{
    const document::DocumentTable &table = m_document.table();
    if (m_spelling.rowCount() != table.rowCount())
        return; // the rows' insertion or removal that follows puts it right
    // The end is held to the table's last row. An empty table gives -1, and the loop does not run.
    for (int row = firstRow; row <= std::min(lastRow, table.rowCount() - 1); ++row)
        m_spelling.rowChanged(table, row);
    showCount();
}

void SpellingView::rowsInserted(int first, int last)
{
    const int count = last - first + 1;
    // The table already holds the new rows when this runs. Rows 5 to 7 are 3 rows, so a count of
    // 100 in m_spelling must face 103 in the table; then the other rows keep their results and
    // only the new ones need checking. If the numbers don't fit, the results can't be matched to
    // rows and everything starts again.
    if (m_document.table().rowCount() == m_spelling.rowCount() + count) {
        m_spelling.rowsInserted(first, count);
        if (checking())
            m_slices->start();
        showCount();
    } else {
        restart();
    }
}

void SpellingView::rowsRemoved(int first, int last)
{
    const int count = last - first + 1;
    // The mirror of rowsInserted: 100 known rows less 3 removed must leave 97 in the table. A
    // removal adds nothing to check, so the timer is not started.
    if (m_document.table().rowCount() == m_spelling.rowCount() - count) {
        m_spelling.rowsRemoved(first, count);
        showCount();
    } else {
        restart();
    }
}

void SpellingView::stepTo(bool forward)
{
    if (!checking())
        return;
    // The step is by row, not by word: it starts from the current row, and a negative result means
    // there is no row to go to.
    const int row = m_spelling.step(m_table->currentRow(), forward);
    if (row < 0) {
        QApplication::beep();
        return;
    }
    m_table->goToCell(row, ContentModel::TextColumn);
}

QMenu *SpellingView::wordMenu(int row, int offset, QWidget *parent)
{
    const document::DocumentTable &table = m_document.table();
    if (!checking() || row < 0 || row >= table.rowCount() || offset < 0)
        return nullptr;
    const std::string text(table.row(row).text);
    std::vector<spelling::WordSpan> spans;
    m_checker.findMisspelt(text, &spans);
    const spelling::WordSpan *hit = nullptr;
    // The end is exclusive: a word at 4 of length 5 is hit by offsets 4 to 8, and 9 is already
    // outside it.
    for (const spelling::WordSpan &s : spans)
        if (static_cast<size_t>(offset) >= s.begin && static_cast<size_t>(offset) < s.begin + s.length)
            hit = &s;
    if (!hit)
        return nullptr;
    std::string word;
    const spelling::SpellingWords &words = m_checker.words();
    // Suggestions, adding and ignoring take the checker's reading of the word, not the raw bytes
    // of the text. It is found by matching spans, so this must follow the findMisspelt call on the
    // same text.
    for (size_t i = 0; i < words.size(); ++i)
        if (words.span(i) == *hit)
            word = std::string(words.reading(i));
    const TextStretch stretch {hit->begin, hit->length};

    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("SpellingMenu"));
    const std::vector<std::string> suggestions = m_checker.suggestions(word, kSuggestions);
    for (const std::string &suggestion : suggestions) {
        QAction *action = menu->addAction(encoding::FromCp1251(suggestion));
        action->setObjectName(QStringLiteral("SpellingSuggestion"));
        // Everything is captured by value, since the action fires after this function has returned
        // and its locals are gone.
        connect(action, &QAction::triggered, this,
                [this, row, stretch, suggestion] { replaceWord(row, stretch, suggestion); });
    }
    if (suggestions.empty())
        menu->addAction(QStringLiteral("(no suggestions)"))->setEnabled(false);
    menu->addSeparator();
    QAction *add = menu->addAction(QStringLiteral("Add to Dictionary"));
    add->setObjectName(QStringLiteral("AddToDictionary1"));
    connect(add, &QAction::triggered, this, [this, word] { addToDictionary(word); });
    QAction *ignoreIt = menu->addAction(QStringLiteral("Ignore"));
    ignoreIt->setObjectName(QStringLiteral("IgnoreWord1"));
    connect(ignoreIt, &QAction::triggered, this, [this, word] { ignore(word); });
    return menu;
}

void SpellingView::showContextMenu(const QPoint &pos)
{
    const QModelIndex index = m_table->indexAt(pos);
    if (!m_delegate || !index.isValid())
        return;
    const int row = m_table->documentRow(index.row());
    // The offset is -1 outside the Text column, for which wordMenu returns null. The pointer
    // deletes the menu when exec returns, though it has the table as parent; otherwise each right
    // click would leave one behind until the table goes.
    std::unique_ptr<QMenu> menu(wordMenu(row, m_delegate->textOffsetAt(pos), m_table));
    if (menu)
        menu->exec(m_table->viewport()->mapToGlobal(pos));
}

void SpellingView::replaceWord(int row, const TextStretch &stretch, const std::string &word)
{
    const document::DocumentTable &table = m_document.table();
    if (row < 0 || row >= table.rowCount())
        return;
    std::string text(table.row(row).text);
    // The stretch was measured when the menu was built. If the text has since become too short for
    // it, nothing is replaced: a stretch at 10 of length 5 needs at least 15 bytes.
    if (stretch.begin + stretch.length > text.size())
        return;
    text.replace(stretch.begin, stretch.length, word);
    // Stored as if typed, as a step of its own: the map writes the Cyrillic
    // word as it writes it from the keyboard, and one Undo takes it back.
    m_model->beginCellVisit();
    m_model->storeCell(row, ContentModel::TextColumn, encoding::FromCp1251(text));
    m_model->beginCellVisit();
}

// The word goes to the user's file first and is accepted in the running checker after that. If
// writing fails, the user is told and the word stays marked.
void SpellingView::addToDictionary(const std::string &word)
{
    try {
        spelling::AddUserWord(m_userWordsPath, word);
    } catch (const files::PlatformError &error) {
        m_prompts.platformError(m_window, QString::fromUtf8(error.what()));
        return;
    }
    ignore(word);
}

// Accepts the word in the running checker without writing it to a file. Accepting can take marks
// away but not add any, so rows without misspelt words need no new check and restart is not
// called.
void SpellingView::ignore(const std::string &word)
{
    m_checker.accept(word);
    m_spelling.recheckMisspelt();
    if (checking())
        m_slices->start();
    showCount();
    repaint();
}

} // namespace quillet::ui
