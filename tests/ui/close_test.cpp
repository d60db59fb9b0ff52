// The question on closing, and what each answer does.

#include "tests/support/mainwindowfixture.h"
#include "tests/support/nativeseparators.h"
#include "tests/support/systemreasons.h"

using namespace quillet::ui;

using UiClose = MainWindowFixture;

TEST_F(UiClose, UnchangedDocumentClosesWithoutAQuestion)
{
    start();
    openFile("texts.fxt", "A 1\r\n");
    EXPECT_TRUE(window->close());
    EXPECT_EQ(prompts.count("ask"), 0);
}

TEST_F(UiClose, NoClosesWithoutSaving)
{
    start();
    openFile("texts.fxt", "A 1\r\n");
    append(0, 1, "2");
    // Queued before close(), because the question is asked and answered inside that call.
    prompts.yesNo.push_back(false);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(prompts.texts("ask"), QStringList{"Save changes to file?"});
    // Compared whole: a save also puts other text ahead of the rows, so even a rewrite with the
    // old value would show here.
    EXPECT_EQ(readFile("texts.fxt"), "A 1\r\n");
}

TEST_F(UiClose, YesSavesAndCloses)
{
    start();
    openFile("texts.fxt", "A 1\r\n");
    append(0, 1, "2");
    prompts.yesNo.push_back(true);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(doc().Modified(), 0);
    // The row "A 1" with "2" appended is saved as "A 12". Only the end is compared, since the rows
    // follow other text and a blank line.
    EXPECT_TRUE(readFile("texts.fxt").endsWith("\r\n\r\nA 12\r\n"));
}

TEST_F(UiClose, YesOnAnUntitledDocumentAsksForAName)
{
    start();
    type(cell(0, 0), "K");
    type(cell(0, 1), "v");
    prompts.yesNo.push_back(true);
    // The name is given without an extension; the save adds it, so "new" is read back below as
    // new.fxt.
    prompts.saveNames.push_back(path("new"));
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(readFile("new.fxt").endsWith("\r\n\r\nK v\r\n"));
}

TEST_F(UiClose, CancelledSaveDialogKeepsTheWorkOpen)
{
    start();
    type(cell(0, 0), "K");
    // Yes with no name queued in saveNames: the save dialog counts as cancelled, and that must
    // stop the close as well.
    prompts.yesNo.push_back(true);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(doc().Modified(), 1);
    EXPECT_EQ(rows().row(0).name, "K");
    EXPECT_TRUE(doc().CurrentFileName().empty());
    // The question comes again.
    prompts.yesNo.push_back(false);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(prompts.count("ask"), 2);
}

TEST_F(UiClose, FailedSaveOnYesKeepsTheProgramOpen)
{
    start();
    openFile("texts.fxt", "A 1\r\n");
    append(0, 1, "2");
    // 0 makes the save fail with the full-disk report; -1 below lifts the limit, so that the
    // second close can save.
    disk.writable = 0;
    prompts.yesNo.push_back(true);
    EXPECT_FALSE(window->close());
    disk.writable = -1;
    EXPECT_EQ(WithNativeSeparators(prompts.texts("platformError")),
              WithNativeSeparators({QString::fromStdString(FullDiskReport(stdPath("texts.fxt")))}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(doc().Modified(), 1);
    EXPECT_EQ(doc().CurrentFileName(), stdPath("texts.fxt"));
    EXPECT_EQ(readFile("texts.fxt"), "A 1\r\n");

    // The first Yes is used up and the document is still modified, so the second close asks again
    // and needs its own answer.
    prompts.yesNo.push_back(true);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(prompts.count("ask"), 2);
    EXPECT_TRUE(readFile("texts.fxt").endsWith("A 12\r\n"));
}

TEST_F(UiClose, ExitCommandClosesThroughTheSameQuestion)
{
    start();
    type(cell(0, 0), "K");
    prompts.yesNo.push_back(false);
    window->Exit1Click();
    // Exit1Click is not checked for a result, so the hidden window is the sign that it closed.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(prompts.count("ask"), 1);
}
