// Spelling through the real window, with the small dictionary made for the
// tests: the wave under misspelt words of the Text column only, the context
// menu's suggestion (one undo step, saved as typed), Add to Dictionary kept
// across a restart, Ignore, View > Check Spelling, F7 and the status count,
// and a window without a dictionary.

#include "spelling/spelldictionary.h"
#include "tests/support/mainwindowfixture.h"
#include "ui/spellingview.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>

using namespace quillet::ui;
namespace spelling = quillet::spelling;

namespace {

// Red pixels of the wave under the cell (the wave's colour, not the text's).
int waveRedPixels(ContentTable *table, int row, int column)
{
    const QRect rect = table->visualRect(table->model()->index(row, column));
    const QImage image = table->viewport()->grab(rect).toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    return n;
}

} // namespace

class UiSpelling : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (!spelling::SpellingAvailable())
            GTEST_SKIP() << "this build checks no spelling";
        spelling::UseDictionaryFoldersForTesting(std::vector<std::string>{dictionaryFolder});
    }
    void TearDown() override
    {
        spelling::UseDictionaryFoldersForTesting(std::nullopt);
        MainWindowFixture::TearDown();
    }
    void prepareWindow(TMainF &w) override { w.spelling()->setUserWordsPath(stdPath("user-words.txt")); }

    // Starts the window on a file of texts and lets the dictionary load and
    // the background check end.
    void startOn(const QByteArray &fxt)
    {
        writeFile("texts.fxt", fxt);
        start({path("texts.fxt")});
        QTRY_VERIFY(spellingView()->dictionarySought());
        QTRY_VERIFY(!spellingView()->checking() || spellingView()->documentSpelling().allChecked());
        cell(0, ContentModel::NameColumn); // the editor away from the texts
    }
    SpellingView *spellingView() const { return window->spelling(); }
    QString count() const { return control<QLabel>("SpellingCount")->text(); }

    // Opens the context menu over the first character of the text's
    // offset in row's Text cell and triggers the action named name with
    // text (any text when empty), from the menu's own event loop.
    void chooseFromMenu(int row, int offset, const char *name, const QString &text = {})
    {
        const QModelIndex index = model()->index(row, ContentModel::TextColumn);
        const QRect rect = table()->visualRect(index);
        const QString shownText = index.data().toString();
        const int x = rect.left() + 4 + QFontMetrics(table()->font()).horizontalAdvance(shownText.left(offset)) + 2;
        bool chosen = false;
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction *a : menu->actions())
                if (a->objectName() == QLatin1String(name) && (text.isEmpty() || a->text() == text)) {
                    chosen = true;
                    a->trigger();
                    break;
                }
            menu->close();
        });
        const QPoint at(x, rect.center().y());
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, table()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table()->viewport(), &event);
        // The window is active again once the menu has gone, as on a desktop.
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        EXPECT_TRUE(chosen) << name << " " << text.toStdString();
    }

    const std::string dictionaryFolder = QUILLET_SPELLING_DATA_DIR "/";
};

TEST_F(UiSpelling, WavesOnlyUnderMisspeltWordsOfTheTextColumn)
{
    // Row 1 is correct Russian that shows Latin look-alikes (H, a, o, e,
    // c, y); row 2 has "машыну" at offset 6; the names are never checked.
    startOn("MASHYNA x\r\nMASHYNA2 x\r\n");
    model()->storeCell(0, ContentModel::TextColumn, QString::fromUtf8("Haжми кнoпку и пpиeзжaй к cклaду"));
    model()->storeCell(1, ContentModel::TextColumn, QString::fromUtf8("Найди машыну, CJ, ~g~машыну~s~ и 500"));
    cell(0, ContentModel::NameColumn);
    QApplication::processEvents();

    EXPECT_TRUE(spellingView()->misspeltWords(0).empty());
    const std::vector<TextStretch> words = spellingView()->misspeltWords(1);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].begin, 6u);
    EXPECT_EQ(words[0].length, 6u);
    EXPECT_EQ(words[1].begin, 21u); // inside the colour tokens
    EXPECT_EQ(waveRedPixels(table(), 0, ContentModel::TextColumn), 0);
    EXPECT_GT(waveRedPixels(table(), 1, ContentModel::TextColumn), 6);
    EXPECT_EQ(waveRedPixels(table(), 1, ContentModel::NameColumn), 0);
    EXPECT_EQ(count(), "misspelt words 2");

    // F7 goes to the misspelt row; View > Check Spelling off takes the
    // waves and the count away, and is remembered.
    press(Qt::Key_F7);
    EXPECT_EQ(table()->currentRow(), 1);
    auto *check = window->findChild<QAction *>("CheckSpelling1");
    ASSERT_TRUE(check->isChecked());
    check->trigger();
    EXPECT_TRUE(spellingView()->misspeltWords(1).empty());
    EXPECT_FALSE(control<QLabel>("SpellingCount")->isVisible());
    window.reset();
    start();
    QApplication::processEvents();
    EXPECT_FALSE(window->findChild<QAction *>("CheckSpelling1")->isChecked());
    window->findChild<QAction *>("CheckSpelling1")->trigger(); // on again for the other tests
}

TEST_F(UiSpelling, ASuggestionReplacesTheWordAsTypedInOneUndoStep)
{
    startOn("K1 x\r\nK2 x\r\n");
    model()->storeCell(0, ContentModel::TextColumn, QString::fromUtf8("Найди машыну"));
    model()->storeCell(1, ContentModel::TextColumn, QString::fromUtf8("Найди машину"));
    window->ToolButton6Click(); // a save of the word typed by hand in row 2
    const QByteArray typed = readFile("texts.fxt");
    const QByteArray typedRow = typed.mid(typed.indexOf("K2 ") + 3);

    chooseFromMenu(0, 7, "SpellingSuggestion", QString::fromUtf8("машину"));
    EXPECT_EQ(shown(0, ContentModel::TextColumn), QString::fromUtf8("Найди машину"));
    EXPECT_TRUE(spellingView()->misspeltWords(0).empty());
    EXPECT_EQ(count(), "misspelt words 0");
    window->ToolButton6Click();
    const QByteArray saved = readFile("texts.fxt");
    const qsizetype k1 = saved.indexOf("K1 ") + 3;
    EXPECT_EQ(saved.mid(k1, saved.indexOf("\r\n", k1) + 2 - k1), typedRow);

    // One Undo brings the misspelt word back; Redo the suggestion.
    cell(0, ContentModel::NameColumn);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown(0, ContentModel::TextColumn), QString::fromUtf8("Найди машыну"));
    EXPECT_EQ(count(), "misspelt words 1");
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(shown(0, ContentModel::TextColumn), QString::fromUtf8("Найди машину"));
}

TEST_F(UiSpelling, AddToDictionaryLastsAcrossARestartAndIgnoreOnlyThisRun)
{
    startOn("K1 x\r\n");
    model()->storeCell(0, ContentModel::TextColumn, QString::fromUtf8("Грув-стрит и Джонсон"));
    QApplication::processEvents();
    EXPECT_EQ(count(), "misspelt words 2");

    chooseFromMenu(0, 2, "AddToDictionary1");
    chooseFromMenu(0, 15, "IgnoreWord1");
    EXPECT_TRUE(spellingView()->misspeltWords(0).empty());
    EXPECT_EQ(count(), "misspelt words 0");
    EXPECT_EQ(readFile("user-words.txt"), QString::fromUtf8("Грув-стрит\n").toUtf8());

    // A new run knows the added word, not the ignored one.
    window->ToolButton6Click();
    window.reset();
    start({path("texts.fxt")});
    QTRY_VERIFY(spellingView()->documentSpelling().allChecked());
    EXPECT_EQ(count(), "misspelt words 1");
    const std::vector<TextStretch> words = spellingView()->misspeltWords(0);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].begin, 13u);
}

TEST_F(UiSpelling, WithoutADictionaryTheStatusBarSaysSoAndNothingIsChecked)
{
    spelling::UseDictionaryFoldersForTesting(std::vector<std::string>{path("none/").toStdString()});
    startOn("K1 x\r\n");
    model()->storeCell(0, ContentModel::TextColumn, QString::fromUtf8("Найди машыну"));
    EXPECT_EQ(control<QStatusBar>("sStatusBar1")->currentMessage(),
              "No Russian dictionary is installed: spelling is not checked");
    EXPECT_FALSE(window->findChild<QAction *>("CheckSpelling1")->isEnabled());
    EXPECT_TRUE(spellingView()->misspeltWords(0).empty());
    EXPECT_FALSE(control<QLabel>("SpellingCount")->isVisible());
}
