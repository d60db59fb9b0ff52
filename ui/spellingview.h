#pragma once

// Spelling in the window: the Russian dictionary found on the system checks
// the Text column (never names or the source), a red wave under each
// misspelt word, a context menu on one with up to six suggestions, "Add to
// Dictionary" and "Ignore", View > "Check Spelling" (remembered), Edit >
// next and previous misspelt word (F7, Shift+F7) and the count in the
// status bar. A document is checked in the background a slice at a time,
// the rows in view first; an edited row is checked again at once. Without
// a dictionary the status bar says so once and nothing is checked.

#include "spelling/documentspelling.h"
#include "spelling/spellchecker.h"
#include "ui/tokenmarks.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QStatusBar;
class QTimer;

namespace quillet::document {
class OpenDocument;
}

namespace quillet::spelling {
class SpellDictionary;
}

namespace quillet::ui {

class ContentModel;
class ContentTable;
class TokenMarkDelegate;
class UserPrompts;

class SpellingView : public QObject
{
    Q_OBJECT
public:
    // Adds "Check Spelling" to viewMenu and the steps to editMenu, the count
    // to statusBar; the Russian dictionary is looked for once the event
    // loop runs. Reports go through prompts (which must outlive it).
    SpellingView(QMainWindow *window, document::OpenDocument &document, ContentModel *model, ContentTable *table,
                 QMenu *viewMenu, QMenu *editMenu, QStatusBar *statusBar, UserPrompts &prompts);
    ~SpellingView() override;

    // Checks with dictionary from now on (nullptr: none, said once in the
    // status bar), the whole document again.
    void useDictionary(std::shared_ptr<spelling::SpellDictionary> dictionary);
    // Test seam: the list of the user's own words is at path.
    void setUserWordsPath(const std::string &path);

    // Whether the dictionary has been looked for (found or not).
    bool dictionarySought() const { return m_dictionarySought; }
    bool checking() const;
    const spelling::DocumentSpelling &documentSpelling() const { return m_spelling; }
    // Returns the misspelt words of model row row's text (nothing while
    // checking is off).
    std::vector<TextStretch> misspeltWords(int row);
    // Returns the count the status bar shows, empty while checking is off.
    QString statusText() const;

    // Returns the menu for the word at offset of row's text, or nullptr
    // where no misspelt word is; the caller owns it.
    QMenu *wordMenu(int row, int offset, QWidget *parent);
    // Checks the whole document again, in the background (a new font map,
    // a document read).
    void restart();
    // Checks every row not checked yet now (tests; the window does it in
    // slices).
    void checkAll();

    QAction *CheckSpelling1 = nullptr;
    QAction *NextMisspelt1 = nullptr;
    QAction *PreviousMisspelt1 = nullptr;

private:
    void loadSystemDictionary();
    void CheckSpelling1Toggled(bool on);
    void stepTo(bool forward);
    void showContextMenu(const QPoint &pos);
    // Replaces the stretch of row's text with word (Windows-1251), one undo
    // step, written as typed.
    void replaceWord(int row, const TextStretch &stretch, const std::string &word);
    void addToDictionary(const std::string &word);
    void ignore(const std::string &word);

    void checkSlice();
    void cellsEdited(int firstRow, int lastRow);
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void showCount();
    void repaint();

    QMainWindow *m_window;
    document::OpenDocument &m_document;
    ContentModel *m_model;
    ContentTable *m_table;
    UserPrompts &m_prompts;
    QStatusBar *m_statusBar;
    QLabel *m_count;
    QTimer *m_slices;
    QPointer<TokenMarkDelegate> m_delegate; // draws the waves
    spelling::SpellChecker m_checker;
    spelling::DocumentSpelling m_spelling;
    std::string m_userWordsPath;
    bool m_dictionarySought = false;
};

} // namespace quillet::ui
