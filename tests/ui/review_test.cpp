// The translator's marks through the real window: Edit > Needs Review and
// Reviewed with their keys from the table and its cell editor, a note in a
// dialog, each an undo step that sets Modified; the marks in the table and
// the counts in the status bar; the find bar's "Needs review only" and
// "Reviewed only"; the states saved beside the file and back on reopening;
// File > Update From New Source with its question, report and undo.

#include "document/documenthistory.h"
#include "tests/support/mainwindowfixture.h"
#include "ui/findbar.h"
#include "ui/reviewcommands.h"
#include "ui/sourcecolumn.h"
#include "ui/sourceupdatecommand.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QStatusBar>

using namespace quillet::document;
using namespace quillet::ui;

class UiReview : public MainWindowFixture
{
protected:
    ReviewCommands *review() const { return window->reviewCommands(); }
    SourceColumn *source() const { return window->sourceColumn(); }
    QString progress() const
    {
        auto *label = control<QStatusBar>("sStatusBar1")->findChild<QLabel *>(QStringLiteral("SourceProgress"));
        return label && label->isVisible() ? label->text() : QString();
    }
    void openSource(const QString &name, const QByteArray &bytes)
    {
        writeFile(name, bytes);
        prompts.openNames.push_back(path(name));
        source()->OpenSourceText1->trigger();
        QApplication::processEvents();
    }
    void openBoth()
    {
        start();
        openFile("ru.fxt", kTranslation);
        openSource("en.fxt", kOriginal);
        ASSERT_EQ(progress(), "translated 2 of 4 \u00B7 problems 2");
    }
    // Returns whether the name cell of row shows a mark.
    bool marked(int row) const
    {
        return !model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull();
    }
    QString tip(int row) const { return model()->index(row, 1).data(Qt::ToolTipRole).toString(); }
    uint8_t marks(const char *name) const { return doc().states().marks(name); }
    void goTo(int row)
    {
        table()->goToCell(row, 1);
        table()->setFocus();
        QApplication::processEvents();
    }
    void undo()
    {
        control<QAction>("Undo1")->trigger();
        QApplication::processEvents();
    }
    bool stateFileThere() const { return QFile::exists(path("ru.fxt.qstates")); }

    // BYE is left as its source, JUMP misses a token, NEWONE is not in the
    // source; GREET is translated.
    const QByteArray kOriginal = "GREET Hello\r\nBYE Bye\r\nJUMP Press ~k~~PED_JUMPING~\r\nGONE Lost\r\n";
    const QByteArray kTranslation = "GREET Privet\r\nBYE Bye\r\nJUMP Zhmi\r\nNEWONE Novoe\r\n";
};

// Every command toggles its mark, from the table and from the cell editor,
// as one undo step that sets Modified; the marks show in the table, the
// tooltip and the counts, and a reviewed row may keep its source text.
TEST_F(UiReview, MarksToggleByKeysAsUndoStepsAndAreShownAndCounted)
{
    openBoth();
    window->ToolButton6Click(); // saved: Modified 0
    ASSERT_EQ(doc().Modified(), 0);
    const QByteArray savedWithout = readFile("ru.fxt");
    EXPECT_FALSE(stateFileThere());

    goTo(1); // BYE, left as its source
    press(Qt::Key_R, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(marks("BYE"), Reviewed);
    EXPECT_EQ(doc().Modified(), 1);
    EXPECT_TRUE(marked(1));
    EXPECT_EQ(tip(1), "reviewed");
    EXPECT_FALSE(model()->index(1, 0).data(Qt::BackgroundRole).isValid()); // no longer untranslated
    EXPECT_EQ(progress(), "translated 3 of 4 \u00B7 needs review 0 \u00B7 reviewed 1 \u00B7 problems 2");
    EXPECT_EQ(doc().history().undoText(), "Reviewed");

    // From the cell editor: the key is the window's, not the editor's.
    QLineEdit *editor = cell(0, 1);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(marks("GREET"), NeedsReview);
    EXPECT_EQ(rows().row(0).text, "Privet");
    EXPECT_EQ(progress(), "translated 2 of 4 \u00B7 needs review 1 \u00B7 reviewed 1 \u00B7 problems 2");
    EXPECT_EQ(tip(0), "needs review");

    // Reviewed on a row that needs review takes that mark away; again, it
    // comes off.
    review()->Reviewed1->trigger();
    EXPECT_EQ(marks("GREET"), Reviewed);
    review()->Reviewed1->trigger();
    EXPECT_EQ(marks("GREET"), 0);

    // A token problem stays one when reviewed.
    goTo(2);
    review()->Reviewed1->trigger();
    EXPECT_EQ(marks("JUMP"), Reviewed);
    EXPECT_EQ(progress(), "translated 3 of 4 \u00B7 needs review 0 \u00B7 reviewed 2 \u00B7 problems 2");

    // Undo takes every step back, in order, with the counts.
    undo();
    EXPECT_EQ(marks("JUMP"), 0);
    undo();
    undo();
    EXPECT_EQ(marks("GREET"), NeedsReview);
    undo();
    undo();
    EXPECT_EQ(marks("GREET"), 0);
    EXPECT_EQ(marks("BYE"), 0);
    EXPECT_FALSE(marked(1));
    EXPECT_EQ(progress(), "translated 2 of 4 \u00B7 problems 2");

    // Redo, save: both files, the FXT bytes as without states.
    press(Qt::Key_Y, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(marks("BYE"), Reviewed);
    window->ToolButton6Click();
    EXPECT_EQ(doc().Modified(), 0);
    EXPECT_EQ(readFile("ru.fxt"), savedWithout);
    EXPECT_TRUE(stateFileThere());
    EXPECT_TRUE(readFile("ru.fxt.qstates").contains("[BYE]\nreviewed\n")) << readFile("ru.fxt.qstates").toStdString();

    // The mark taken away, the row still remembers the source text it was
    // reviewed against.
    review()->Reviewed1->trigger();
    EXPECT_EQ(doc().Modified(), 1);
    window->ToolButton6Click();
    EXPECT_EQ(readFile("ru.fxt.qstates"), "# Quillet (Rus) row states, format 1\n\n[BYE]\nsource Bye\n");
    EXPECT_EQ(readFile("ru.fxt"), savedWithout);
    EXPECT_TRUE(prompts.reports().isEmpty()) << prompts.log().join('\n').toStdString();
}

// A row without a name takes no mark: a beep, nothing changes.
TEST_F(UiReview, ARowWithoutANameTakesNoMark)
{
    start();
    ASSERT_EQ(model()->documentRowCount(), 0);
    goTo(0);
    review()->NeedsReview1->trigger();
    review()->EditNote1->trigger();
    EXPECT_TRUE(doc().states().isEmpty());
    EXPECT_EQ(prompts.count("text"), 0);
    EXPECT_EQ(doc().Modified(), 0);
}

// The note dialog: what is typed becomes the note (an undo step), cancel
// changes nothing; the note and the marks come back when the file is
// opened again, with its source.
TEST_F(UiReview, NotesAndMarksLastThroughSaveAndReopen)
{
    openBoth();
    goTo(0);
    prompts.typedTexts.push_back(QString::fromUtf8("Check the greeting \u2192 formal?\nsecond line"));
    review()->EditNote1->trigger();
    ASSERT_EQ(prompts.count("text"), 1);
    EXPECT_EQ(prompts.texts("text").front(), "Note on GREET:");
    EXPECT_EQ(doc().states().state("GREET").note, "Check the greeting \xE2\x86\x92 formal?\nsecond line");
    EXPECT_EQ(doc().history().undoText(), "Note");
    EXPECT_EQ(doc().Modified(), 1);
    EXPECT_TRUE(tip(0).contains(QString::fromUtf8("Note: Check the greeting \u2192 formal?")));

    prompts.typedTexts.push_back(std::nullopt); // cancelled
    review()->EditNote1->trigger();
    EXPECT_EQ(doc().states().state("GREET").note, "Check the greeting \xE2\x86\x92 formal?\nsecond line");
    EXPECT_EQ(doc().history().undoText(), "Note");

    goTo(3);
    review()->NeedsReview1->trigger();
    window->ToolButton6Click();
    ASSERT_TRUE(stateFileThere());

    // Another file, then this one again: its states are back.
    openFile("other.fxt", "A a\r\n");
    EXPECT_TRUE(doc().states().isEmpty());
    openWithKeys("ru.fxt");
    QApplication::processEvents();
    EXPECT_EQ(doc().states().state("GREET").note, "Check the greeting \xE2\x86\x92 formal?\nsecond line");
    EXPECT_EQ(marks("NEWONE"), NeedsReview);
    EXPECT_TRUE(marked(3));
    EXPECT_EQ(doc().Modified(), 0);
    EXPECT_EQ(progress(), "translated 2 of 4 \u00B7 needs review 1 \u00B7 reviewed 0 \u00B7 problems 2");
    EXPECT_TRUE(prompts.reports().isEmpty()) << prompts.log().join('\n').toStdString();
}

// The find bar's mark filters show exactly the marked rows, with or
// without a source.
TEST_F(UiReview, TheMarkFiltersShowTheMarkedRows)
{
    start();
    openFile("ru.fxt", kTranslation);
    goTo(1);
    review()->NeedsReview1->trigger();
    goTo(3);
    review()->Reviewed1->trigger();
    EXPECT_EQ(progress(), "needs review 1 \u00B7 reviewed 1");

    press(Qt::Key_F, Qt::ControlModifier);
    QApplication::processEvents();
    auto *bar = window->findChild<FindBar *>(QStringLiteral("FindBar"));
    ASSERT_NE(bar, nullptr);
    auto *needsReview = bar->findChild<QCheckBox *>(QStringLiteral("needsReviewOnly"));
    auto *reviewed = bar->findChild<QCheckBox *>(QStringLiteral("reviewedOnly"));
    ASSERT_NE(needsReview, nullptr);
    ASSERT_NE(reviewed, nullptr);
    EXPECT_TRUE(needsReview->isVisible());
    EXPECT_TRUE(needsReview->toolTip().endsWith("(Alt+N)"));
    EXPECT_TRUE(reviewed->toolTip().endsWith("(Alt+R)"));
    auto shownNames = [&] {
        QStringList names;
        QAbstractItemModel *shown = table()->model();
        for (int r = 0; r < shown->rowCount(); ++r)
            names << shown->index(r, 0).data().toString();
        return names;
    };
    press(Qt::Key_N, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(needsReview->isChecked());
    EXPECT_EQ(shownNames(), QStringList {"BYE"});
    QTest::mouseClick(needsReview, Qt::LeftButton);
    QTest::mouseClick(reviewed, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(shownNames(), QStringList {"NEWONE"});
    QTest::mouseClick(reviewed, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(shownNames().size(), 4);

    // Saved with marks, then without: the state file goes.
    window->ToolButton6Click();
    EXPECT_TRUE(stateFileThere());
    goTo(1);
    review()->NeedsReview1->trigger();
    goTo(3);
    review()->Reviewed1->trigger();
    EXPECT_TRUE(doc().states().isEmpty());
    window->ToolButton6Click();
    EXPECT_FALSE(stateFileThere());
}

// Update From New Source against the open source: a changed row needs
// review, a new entry comes in its place, a gone one is asked about and
// removed; one undo step takes it all back; the new file is the source.
TEST_F(UiReview, UpdateFromNewSourceIsOneUndoStepWithItsReport)
{
    openBoth();
    const QByteArray before = [&] {
        window->ToolButton6Click();
        return readFile("ru.fxt");
    }();
    // GREET's text changed, BYE (left as its source) changed too, ADDED is
    // new, GONE (which the document lacks) is as it was; JUMP is gone.
    writeFile("en2.fxt", "GREET Hello there\r\nBYE Goodbye\r\nADDED Fresh\r\nGONE Lost\r\n");

    // Cancel at the question: nothing changes, the source stays.
    prompts.openNames.push_back(path("en2.fxt"));
    prompts.yesNoCancel.push_back(UserPrompts::Answer::Cancel);
    window->sourceUpdate()->UpdateFromNewSource1->trigger();
    QApplication::processEvents();
    EXPECT_EQ(doc().Modified(), 0);
    EXPECT_EQ(rows().row(2).name, "JUMP");
    EXPECT_EQ(source()->states().sourcePath(), stdPath("en.fxt"));
    prompts.shown.clear();
    prompts.openNames.push_back(path("en2.fxt"));
    prompts.yesNoCancel.push_back(UserPrompts::Answer::Yes); // remove the gone entries
    window->sourceUpdate()->UpdateFromNewSource1->trigger();
    QApplication::processEvents();

    const QStringList asked = prompts.texts("ask");
    ASSERT_EQ(asked.size(), 1) << prompts.log().join('\n').toStdString();
    EXPECT_TRUE(asked.front().startsWith("1 of the document's entries are not in the new source:\nJUMP"))
        << asked.front().toStdString();
    ASSERT_EQ(prompts.count("message"), 1);
    const QString report = prompts.texts("message").front();
    EXPECT_TRUE(report.startsWith("2 rows changed (1 marked needs review), 2 entries added, 1 entry gone (removed)."))
        << report.toStdString();

    ASSERT_EQ(rows().rowCount(), 5);
    EXPECT_EQ(rows().row(0).name, "GREET");
    EXPECT_EQ(rows().row(0).text, "Privet");
    EXPECT_EQ(marks("GREET"), NeedsReview);
    EXPECT_EQ(doc().states().state("GREET").source, std::optional<std::string_view>("Hello"));
    EXPECT_EQ(rows().row(1).text, "Goodbye"); // left untranslated: takes the new text
    EXPECT_EQ(marks("BYE"), 0);
    EXPECT_EQ(rows().row(2).name, "ADDED");
    EXPECT_EQ(rows().row(2).text, "Fresh");
    EXPECT_EQ(rows().row(3).name, "GONE");
    EXPECT_EQ(rows().row(4).name, "NEWONE");
    EXPECT_EQ(source()->states().sourcePath(), stdPath("en2.fxt"));
    EXPECT_EQ(doc().history().undoText(), "Update From New Source");
    EXPECT_EQ(doc().Modified(), 1);
    EXPECT_TRUE(tip(0).contains("needs review"));

    undo();
    ASSERT_EQ(rows().rowCount(), 4);
    EXPECT_EQ(rows().row(2).name, "JUMP");
    EXPECT_EQ(rows().row(3).name, "NEWONE");
    EXPECT_EQ(rows().row(1).text, "Bye");
    EXPECT_EQ(marks("GREET"), 0);
    window->ToolButton6Click();
    EXPECT_EQ(readFile("ru.fxt"), before);
}

// Without a source open and without the old one, the texts the rows
// remember stand in for it: a row translated against the old text needs
// review against the new one.
TEST_F(UiReview, UpdateWithoutTheOldSourceUsesTheRememberedTexts)
{
    openBoth();
    typeIntoCell(1, 1, "Poka"); // translated against "Bye": remembered
    EXPECT_EQ(doc().states().state("BYE").source, std::optional<std::string_view>("Bye"));
    window->ToolButton6Click();
    source()->CloseSourceText1->trigger();

    writeFile("en2.fxt", "GREET Hello\r\nBYE Goodbye\r\nJUMP Press ~k~~PED_JUMPING~\r\nNEWONE Novoe\r\n");
    prompts.yesNoCancel.push_back(UserPrompts::Answer::No); // no old source: the remembered texts
    prompts.openNames.push_back(path("en2.fxt"));
    window->sourceUpdate()->UpdateFromNewSource1->trigger();
    QApplication::processEvents();
    EXPECT_EQ(marks("BYE"), NeedsReview);
    EXPECT_EQ(rows().row(1).text, "Poka");
    EXPECT_EQ(source()->states().sourcePath(), stdPath("en2.fxt"));
    EXPECT_EQ(prompts.count("message"), 1) << prompts.log().join('\n').toStdString();
}

// Opening a source whose text differs from what a row remembers marks the
// row needs review, as an undo step of its own.
TEST_F(UiReview, ASourceThatChangedMarksTheRowsTranslatedFromTheOldText)
{
    openBoth();
    typeIntoCell(1, 1, "Poka");
    source()->CloseSourceText1->trigger();
    openSource("en2.fxt", "GREET Hello\r\nBYE Goodbye\r\nJUMP Press ~k~~PED_JUMPING~\r\n");
    EXPECT_EQ(marks("BYE"), NeedsReview);
    EXPECT_EQ(doc().history().undoText(), "Mark Changed Sources");
    undo();
    EXPECT_EQ(marks("BYE"), 0);
}
