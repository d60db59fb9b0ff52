// Unsaved work of a session that did not close, through the real window:
// typed and deleted in one window that then ends without closing, as a
// killed editor does, it is offered after the next start-up and recovered
// on Yes; No keeps it for File > "Recover Unsaved Work...", which recovers
// and deletes; a file changed on disk meanwhile gives an unnamed document;
// an unreadable journal is reported once; a running editor's journal is
// never offered; a close answered No leaves nothing to offer.

#include "tests/support/mainwindowfixture.h"
#include "tests/support/rowprinter.h"

#include "files/lockedfile.h"
#include "recovery/sessionrecovery.h"
#include "ui/application.h"
#include "ui/pathtext.h"
#include "ui/recoverdialog.h"
#include "ui/recoverycommands.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

using namespace quillet::recovery;
namespace files = quillet::files;
using namespace quillet::ui;

class UiRecovery : public MainWindowFixture
{
protected:
    std::string journalFolder() const { return JournalFolder(); }
    std::vector<std::string> journals() const { return files::FilesEndingWith(journalFolder(), ".journal"); }

    // Starts on texts.fxt, types into both of its texts, deletes its last
    // row and undoes the typing of the second text, then ends the window
    // without closing it, its journal on disk. Returns the rows it had.
    std::vector<quillet::document::Row> leaveUnsavedWork()
    {
        writeFile("texts.fxt", "KEY1 one\r\nKEY2 two\r\nKEY3 three\r\n");
        start({path("texts.fxt")});
        append(0, 1, "s");
        append(1, 1, "x");
        press(Qt::Key_Delete, Qt::ControlModifier); // the row of the second text goes
        QApplication::processEvents();
        press(Qt::Key_Z, Qt::ControlModifier);       // and comes back
        QApplication::processEvents();
        append(2, 1, "!");
        const std::vector<quillet::document::Row> unsaved = rows().copyRows();
        EXPECT_EQ(unsaved, (std::vector<quillet::document::Row> {{"KEY1", "ones"}, {"KEY2", "twox"}, {"KEY3", "three!"}}));
        window->recovery()->journal().writer().waitUntilWritten();
        window.reset();
        EXPECT_EQ(journals().size(), 1u);
        return unsaved;
    }
    // The question after the start-up about the newest session left.
    QString question() const
    {
        const std::vector<LeftJournal> left = FindLeftJournals(journalFolder());
        return left.empty() ? QString()
                            : PathText(RecoveryQuestion(left.front(), JournalTimeText(left.front().lastChangeMs).toStdString()));
    }
    // Waits for the question that comes once the start-up has run.
    void waitForQuestion(int asked)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.count("ask") > asked; }, 5000)) << prompts.log().join('\n').toStdString();
    }
    RecoverDialog *openRecoverList()
    {
        control<QAction>("RecoverUnsavedWork1")->trigger();
        QApplication::processEvents();
        RecoverDialog *dialog = window->recovery()->dialog();
        EXPECT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog && dialog->isVisible());
        return dialog;
    }
    static void click(QWidget *dialog, const char *button)
    {
        QPushButton *b = ::control<QPushButton>(dialog, button);
        ASSERT_TRUE(b->isEnabled()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

TEST_F(UiRecovery, AfterTheStartUpItAsksAndYesRecoversTheSession)
{
    const auto unsaved = leaveUnsavedWork();
    const QByteArray onDisk = readFile("texts.fxt");
    const QString expected = question();
    ASSERT_TRUE(expected.startsWith(QStringLiteral("Quillet (Rus) did not close properly. Recover the unsaved changes to \"")
                                    + path("texts.fxt") + QStringLiteral("\" (")))
        << expected.toStdString();

    prompts.yesNo.push_back(true);
    start();
    waitForQuestion(0);
    EXPECT_EQ(prompts.texts("ask"), QStringList {expected});
    QApplication::processEvents();
    EXPECT_EQ(rows().copyRows(), unsaved);
    EXPECT_EQ(doc().Modified(), 1);
    EXPECT_EQ(doc().CurrentFileName(), path("texts.fxt").toStdString());
    EXPECT_EQ(shownCaption(), QStringLiteral("texts.fxt"));
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(readFile("texts.fxt"), onDisk) << "saving is the user's choice";
    EXPECT_TRUE(prompts.reports().isEmpty()) << prompts.log().join('\n').toStdString();
    // The work goes on being journaled, and Ctrl+S ends the journal.
    append(0, 1, "?");
    window->recovery()->journal().writer().waitUntilWritten();
    EXPECT_EQ(journals().size(), 1u);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    window->recovery()->journal().writer().waitUntilWritten();
    EXPECT_TRUE(journals().empty());
    EXPECT_EQ(doc().Modified(), 0);
}

TEST_F(UiRecovery, NoKeepsItForTheRecoverMenuWhichRecoversAndDeletes)
{
    const auto unsaved = leaveUnsavedWork();
    prompts.yesNo.push_back(false);
    start();
    waitForQuestion(0);
    QApplication::processEvents();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(doc().Modified(), 0);
    ASSERT_EQ(journals().size(), 1u) << "kept for later";

    RecoverDialog *dialog = openRecoverList();
    ASSERT_NE(dialog, nullptr);
    QTreeWidget *list = ::control<QTreeWidget>(dialog, "Journals");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    const QTreeWidgetItem *item = list->topLevelItem(0);
    EXPECT_EQ(item->text(0), path("texts.fxt"));
    const std::vector<LeftJournal> left = FindLeftJournals(journalFolder());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(item->text(1), JournalTimeText(left[0].lastChangeMs));
    EXPECT_EQ(item->text(2), QString::number(left[0].changes));
    click(dialog, "RecoverButton");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(rows().copyRows(), unsaved);
    EXPECT_EQ(doc().Modified(), 1);

    // Delete: another session left, then deleted from the list.
    window->document().setModified(0);
    window.reset();
    prompts.yesNo.push_back(false); // not at start-up
    start();
    waitForQuestion(1);
    dialog = openRecoverList();
    ASSERT_NE(dialog, nullptr);
    list = ::control<QTreeWidget>(dialog, "Journals");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    prompts.yesNo.push_back(true);
    click(dialog, "DeleteButton");
    EXPECT_TRUE(prompts.texts("ask").back().startsWith(QStringLiteral("Delete the unsaved changes to \"") + path("texts.fxt")));
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(::control<QLabel>(dialog, "Summary")->text(), QStringLiteral("No unsaved work is left to recover."))
        << "the list says it is empty";
    EXPECT_FALSE(::control<QPushButton>(dialog, "RecoverButton")->isEnabled());
    EXPECT_TRUE(journals().empty());
    click(dialog, "CloseButton");
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(UiRecovery, AFileChangedOnDiskIsRecoveredIntoAnUnnamedDocument)
{
    leaveUnsavedWork();
    writeFile("texts.fxt", "KEY1 one\r\nKEY2 zwei\r\nKEY3 three\r\n"); // saved by another program since
    const QByteArray onDisk = readFile("texts.fxt");
    prompts.yesNo.push_back(true);
    start();
    waitForQuestion(0);
    QApplication::processEvents();
    EXPECT_EQ(rows().copyRows(),
              (std::vector<quillet::document::Row> {{"KEY1", "ones"}, {"KEY2", "twox"}, {"KEY3", "three!"}}))
        << "the texts typed, onto the file as it is now";
    EXPECT_EQ(doc().CurrentFileName(), "");
    EXPECT_EQ(shownCaption(), ProgramTitle());
    EXPECT_EQ(doc().Modified(), 1);
    EXPECT_EQ(readFile("texts.fxt"), onDisk);
    EXPECT_EQ(prompts.texts("message"),
              QStringList {QStringLiteral("The file \"") + path("texts.fxt")
                           + QStringLiteral("\" has changed on disk since the unsaved changes to it were made. They "
                                            "are recovered into an unnamed document; the file is left as it is.")});
    // Save asks for a name: the changed file is not overwritten.
    prompts.saveNames.push_back(path("recovered"));
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(readFile("texts.fxt"), onDisk);
    EXPECT_FALSE(readFile("recovered.fxt").isEmpty());
}

TEST_F(UiRecovery, AnUnreadableJournalIsReportedOnceAndKept)
{
    std::filesystem::create_directories(journalFolder());
    // A journal of a later version of the format.
    const std::string junk = journalFolder() + "broken.journal";
    std::ofstream(junk, std::ios::binary) << std::string("QUILJRNL\x07\x00\x00\x00 and then more", 24);
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.count("platformError") > 0; }, 5000));
    EXPECT_EQ(prompts.texts("platformError"),
              QStringList {QStringLiteral("The recovery journal \"") + QString::fromStdString(junk)
                           + QStringLiteral("\" cannot be read: it was written by a newer version of Quillet (Rus). "
                                            "It is kept, and not asked about again.")});
    EXPECT_EQ(prompts.count("ask"), 0);
    EXPECT_EQ(shownCaption(), ProgramTitle()) << "the start-up went on";
    EXPECT_TRUE(std::filesystem::exists(junk + ".unreadable"));

    // The next start-up says nothing; the list still shows it.
    window.reset();
    start();
    QTest::qWait(50);
    EXPECT_EQ(prompts.count("platformError"), 1);
    RecoverDialog *dialog = openRecoverList();
    ASSERT_NE(dialog, nullptr);
    QTreeWidget *list = ::control<QTreeWidget>(dialog, "Journals");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("cannot be read"));
    EXPECT_FALSE(::control<QPushButton>(dialog, "RecoverButton")->isEnabled());
    EXPECT_TRUE(::control<QPushButton>(dialog, "DeleteButton")->isEnabled());
    click(dialog, "CloseButton");
}

TEST_F(UiRecovery, ARunningEditorsJournalIsNotOfferedAndACloseAnsweredNoLeavesNone)
{
    writeFile("texts.fxt", "KEY1 one\r\n");
    start({path("texts.fxt")});
    append(0, 1, " more");
    window->recovery()->journal().writer().waitUntilWritten();
    ASSERT_EQ(journals().size(), 1u);
    // A second editor on the same file, running beside the first.
    TMainF second(std::vector<std::string> {"quillet", path("texts.fxt").toStdString()}, prompts);
    second.show();
    QApplication::setActiveWindow(&second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.isActiveWindow(); }));
    QTest::qWait(50);
    EXPECT_EQ(prompts.count("ask"), 0) << prompts.log().join('\n').toStdString();
    second.recovery()->RecoverUnsavedWork1Click();
    QApplication::processEvents();
    EXPECT_EQ(::control<QTreeWidget>(second.recovery()->dialog(), "Journals")->topLevelItemCount(), 0);
    second.recovery()->dialog()->reject();
    second.close();

    // The first one closes, answered No: nothing is left to offer.
    prompts.yesNo.push_back(false);
    EXPECT_TRUE(window->close());
    window->recovery()->journal().writer().waitUntilWritten();
    EXPECT_TRUE(journals().empty());
    window.reset();
    start();
    QTest::qWait(50);
    EXPECT_EQ(prompts.count("ask"), 1) << "only the close question";
}
