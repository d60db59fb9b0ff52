// The start-up sequence at the first activation of the main window.

#include "tests/support/mainwindowfixture.h"
#include "tests/support/systemreasons.h"
#include "ui/tokenpicker.h"

#include <cstdio>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <QMenu>

using namespace quillet::ui;

using UiStartup = MainWindowFixture;

// An empty document still gives the model one row, so documentRowCount(), not rowCount(), tells
// that nothing is loaded.
TEST_F(UiStartup, WithoutArgumentShowsAnEmptyUntitledDocument)
{
    start();
    EXPECT_EQ(shownCaption(), "Quillet (Rus)");
    EXPECT_TRUE(doc().CurrentFileName().empty());
    EXPECT_EQ(doc().Modified(), 0);
    EXPECT_EQ(model()->rowCount(), 1); // the placeholder row
    EXPECT_EQ(model()->documentRowCount(), 0);
    EXPECT_FALSE(control<QMenu>("OpenRecent1")->isEnabled());
    EXPECT_EQ(window->tokenPicker()->hoveredToken(), -1);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(window->pos(), QPoint(294, 119));
    EXPECT_EQ(window->frameGeometry().size(), QSize(522, 399));
}

TEST_F(UiStartup, OpensTheFileNamedOnTheCommandLine)
{
    writeFile("texts.fxt", "KEY1 Hello\r\nKEY2 World\r\n");
    // The second argument names a file that was not written here. Opening it would raise a prompt
    // or change the caption, so the empty prompt list and the caption below show that the first
    // argument alone counts.
    start({path("texts.fxt"), QStringLiteral("ignored.fxt")});
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(shownCaption(), "texts.fxt");
    EXPECT_EQ(doc().CurrentFileName(), stdPath("texts.fxt"));
    EXPECT_EQ(doc().Modified(), 0);
    ASSERT_EQ(rows().rowCount(), 2);
    EXPECT_EQ(rows().row(1).name, "KEY2");
    EXPECT_EQ(model()->index(0, 1).data().toString(), "Hello");
}

TEST_F(UiStartup, RelativePathStaysRelative)
{
    writeFile("rel.fxt", "A b\r\n");
    // The working directory belongs to the whole process and has to be set before start(), because
    // the bare name is resolved against it.
    QDir::setCurrent(folderPath());
    start({QStringLiteral("rel.fxt")});
    EXPECT_EQ(doc().CurrentFileName(), "rel.fxt");
    EXPECT_EQ(shownCaption(), "rel.fxt");
    EXPECT_EQ(rows().rowCount(), 1);
}

TEST_F(UiStartup, MissingRelativeFileIsReportedWithItsFullPath)
{
    QDir::setCurrent(folderPath());
    start({QStringLiteral("rel-missing.fxt")});
    // Built from QDir::current() after the change rather than from folderPath(): the system may
    // report the same folder with its symbolic links resolved, and the two strings would then
    // differ.
    const QString full = QDir::toNativeSeparators(QDir::current().absoluteFilePath("rel-missing.fxt"));
    EXPECT_EQ(prompts.texts("platformError"),
              QStringList{UserPrompts::withFinalPeriod(
                  "Cannot open file \"" + full + "\". " + QString::fromStdString(MissingFileReason()))});
    EXPECT_TRUE(doc().CurrentFileName().empty());
}

#ifndef _WIN32 // pipes and devices of a POSIX system
// Opening a pipe for reading blocks until a writer appears, and /dev/zero never reaches an end, so
// reading either one like a plain file would hang the test instead of failing it.
TEST_F(UiStartup, PipeOrDeviceOnTheCommandLineIsReportedNotWaitedOn)
{
    ASSERT_EQ(::mkfifo(stdPath("pipe.fxt").c_str(), 0600), 0);
    for (const QString &special : {path("pipe.fxt"), QStringLiteral("/dev/zero")}) {
        // The prompt record outlives each window; without clearing it the second pass would also
        // see the message about the pipe.
        prompts.shown.clear();
        start({special});
        EXPECT_EQ(prompts.texts("platformError"),
                  QStringList{"Cannot open file \"" + special + "\". Not a regular file."});
        EXPECT_EQ(model()->documentRowCount(), 0);
        EXPECT_TRUE(doc().CurrentFileName().empty());
        // The window of this pass goes before the next start() makes another.
        window.reset();
    }
}
#endif

#ifndef _WIN32 // names as bytes that are no UTF-8: Windows names are Unicode
TEST_F(UiStartup, FileNamedInAnotherEncodingIsOpenedSavedAndRemembered)
{
    // "тест.fxt" in Windows-1251: bytes that are no UTF-8.
    const std::string name = "\xF2\xE5\xF1\xF2.fxt";
    // The path stays a std::string throughout, since a round trip through QString would replace
    // the bytes that are not valid UTF-8 and name a different file.
    const std::string file = folderPath().toStdString() + "/" + name;
    {
        std::FILE *f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("K v\r\n", f);
        std::fclose(f);
    }
    startWithBytes({file});
    EXPECT_EQ(prompts.count("platformError"), 0) << prompts.log().join('\n').toStdString();
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(rows().row(0).name, "K");
    EXPECT_EQ(doc().CurrentFileName(), file);
    // The settings file must hold the path byte for byte, with no conversion to UTF-8.
    EXPECT_EQ(TempFolder::read(folderPath().toStdString() + "/QUILLET.ini"), "FilePass=" + file + "\r\n");

    typeIntoCell(0, 1, "w");
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompts.count("platformError"), 0) << prompts.log().join('\n').toStdString();
    // Reading back under the same bytes proves that the save went to the original file and not to
    // one with a converted name.
    const std::string saved = TempFolder::read(file);
    EXPECT_NE(saved.find("K "), std::string::npos) << saved;
    EXPECT_NE(saved, "K v\r\n");
    EXPECT_EQ(doc().Modified(), 0);

    // Remembered: after a restart its recent item opens it again.
    window.reset();
    // No argument this time, so the name can come only from what the earlier run stored.
    start();
    // The one item opens exactly the file's bytes.
    ASSERT_EQ(control<QMenu>("OpenRecent1")->actions().size(), 1);
    control<QMenu>("OpenRecent1")->actions().value(0)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(doc().CurrentFileName(), file);
    EXPECT_EQ(rows().rowCount(), 1);
}
#endif

TEST_F(UiStartup, FileNamedInCyrillicOnTheCommandLineIsOpenedSavedAndRemembered)
{
    const QString name = QString::fromUtf8("тексты ё.fxt");
    writeFile(name, "K v\r\n");
    start({path(name)});
    EXPECT_EQ(prompts.count("platformError"), 0) << prompts.log().join('\n').toStdString();
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(shownCaption(), name);
    EXPECT_EQ(doc().CurrentFileName(), stdPath(name));
    // Same check as for the Windows-1251 name, but with a name that QString can hold, so this test
    // runs on Windows too.
    EXPECT_EQ(readFile("QUILLET.ini").toStdString(), "FilePass=" + stdPath(name) + "\r\n");

    typeIntoCell(0, 1, "w");
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompts.count("platformError"), 0) << prompts.log().join('\n').toStdString();
    EXPECT_NE(readFile(name), "K v\r\n");
    EXPECT_EQ(doc().Modified(), 0);
}

TEST_F(UiStartup, MissingCommandLineFileIsReportedAndLeavesAnUntitledDocument)
{
    start({path("absent.fxt")});
    // Has to stop the test on failure, because the lines below index the first message.
    ASSERT_EQ(prompts.count("platformError"), 1);
    // The reason after the file name is left open here; just the fixed beginning and the final
    // period are compared.
    EXPECT_TRUE(prompts.texts("platformError")[0].startsWith(
        QStringLiteral("Cannot open file \"%1\". ").arg(path("absent.fxt"))));
    EXPECT_TRUE(prompts.texts("platformError")[0].endsWith('.'));
    EXPECT_EQ(shownCaption(), "Quillet (Rus)");
    EXPECT_TRUE(doc().CurrentFileName().empty());
    EXPECT_EQ(doc().Modified(), 0);
    EXPECT_EQ(model()->documentRowCount(), 0);
    EXPECT_TRUE(window->isVisible());
}

// Keys are compared without regard to case: KEY1 and KEY2 are stored, key1 collides with KEY1 and
// ends the reading, so KEY3 is never reached and two rows remain. The message quotes the key as
// the file spells it. The document counts as modified and has no path, so it stays untitled.
TEST_F(UiStartup, ReadStoppedByDuplicateKeepsRowsButNotThePath)
{
    writeFile("dup.fxt", "KEY1 a\r\nKEY2 b\r\nkey1 c\r\nKEY3 d\r\n");
    start({path("dup.fxt")});
    EXPECT_EQ(prompts.texts("platformError"), QStringList{"A key with the name of \"key1\" already exists."});
    EXPECT_EQ(rows().rowCount(), 2);
    EXPECT_EQ(shownCaption(), "Quillet (Rus)");
    EXPECT_TRUE(doc().CurrentFileName().empty());
    EXPECT_EQ(doc().Modified(), 1);
}

TEST_F(UiStartup, MissingFontMapEndsTheProgramAfterItsMessage)
{
    // Must happen before start(), which looks for the font map; the assertion also proves that the
    // fixture had put one there.
    ASSERT_TRUE(QFile::remove(path("FONTS.dtf")));
    writeFile("texts.fxt", "KEY1 Hello\r\n");
    start({path("texts.fxt")});
    EXPECT_EQ(prompts.texts("error"),
              QStringList{QString::fromUtf8("Файл FONTS.dtf не найден. Программа будет закрыта.")});
    EXPECT_FALSE(window->isVisible());
    // The unmodified document lets the window close without a question.
    EXPECT_EQ(prompts.count("ask"), 0);
    // The remaining steps still ran.
    EXPECT_EQ(shownCaption(), "texts.fxt");
    EXPECT_EQ(rows().rowCount(), 1);
}

TEST_F(UiStartup, RunsOnlyAtTheFirstActivation)
{
    writeFile("texts.fxt", "KEY1 Hello\r\n");
    start({path("texts.fxt")});
    // The title and the edit are markers: a second run of the start-up steps would put the file
    // name back in the caption, and reloading the file would lose the "!" and the modified state.
    window->setWindowTitle(QStringLiteral("changed"));
    append(0, 1, "!");
    ASSERT_EQ(doc().Modified(), 1);

    // Activation moves to another window and back, with a wait each time because the window system
    // may deliver it late. The direct call to FormActivate() then repeats the handler once more,
    // whatever the platform delivered.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->FormActivate();

    EXPECT_EQ(shownCaption(), "changed");
    EXPECT_EQ(doc().Modified(), 1);
    EXPECT_EQ(rows().row(0).text, "Hello!");
}
