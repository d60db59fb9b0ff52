// The real main window of an installed program: "FONTS.dtf" comes from the
// user's settings folder when the user has one there, otherwise from the
// package's data folder, and "QUILLET.ini" lives in the user's settings
// folder, which the first list creates. Nothing is written beside the program.

#include "files/settingsfolders.h"
#include "encoding/gxt2rus.h"
#include "tests/support/mainwindowfixture.h"

#include <QAction>
#include <QMenu>

#include <filesystem>

using namespace quillet::ui;

namespace {

class UiInstalled : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The program folder holds a map that must not be read.
        writeFile("FONTS.dtf", "SYMB=P\r\n");
        ASSERT_TRUE(QDir().mkpath(path("share/quillet")));
        writeFile("share/quillet/FONTS.dtf", "SYMB=D\r\n");
        quillet::files::SettingsLayout layout;
        layout.installed = true;
        layout.userFolder = stdPath("home/.config/quillet");
        layout.dataFolder = stdPath("share/quillet");
        quillet::files::UseSettingsLayoutForTesting(layout);
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        quillet::files::UseSettingsLayoutForTesting(std::nullopt);
    }

    // The start-up's notice for the one-slot maps of these tests.
    QString lostCodes(const QString &map) const
    {
        return "The font map \"" + path(map) + "\" cannot write back 128 of the 144 game codes it reads: a text "
                                                 "read with it and saved again gets spaces or other codes there";
    }

    QStringList recentCaptions() const
    {
        QStringList out;
        for (QAction *a : control<QMenu>("OpenRecent1")->actions())
            out << a->text();
        return out;
    }
};

} // namespace

TEST_F(UiInstalled, ReadsTheShippedMapAndKeepsTheRecentListInTheUsersFolder)
{
    writeFile("texts.fxt", "KEY1 Hello\r\n");
    start({path("texts.fxt")});
    // The shipped map of this test shows "D" for code 0x20 and nothing else:
    // of the 144 codes only 16 come back (the space, "#@()[]^_`{|}~ЁЇ").
    EXPECT_EQ(prompts.texts("message"), QStringList{lostCodes("share/quillet/FONTS.dtf")});
    EXPECT_EQ(prompts.shown.size(), 1u) << prompts.texts("platformError").join("; ").toStdString();
    EXPECT_EQ(GXT2Rus::FontMap().front(), 'D');
    EXPECT_EQ(shownCaption(), "texts.fxt");
    EXPECT_EQ(readFile("home/.config/quillet/QUILLET.ini"), "FilePass=" + path("texts.fxt").toUtf8() + "\r\n");
    EXPECT_FALSE(QFile::exists(path("QUILLET.ini")));
    EXPECT_FALSE(QFile::exists(path("share/quillet/QUILLET.ini")));
    EXPECT_EQ(recentCaptions(), QStringList{"0: " + path("texts.fxt")});

    // The next start reads the list back from the user's folder.
    window->close();
    window.reset();
    prompts.shown.clear();
    start();
    EXPECT_EQ(prompts.texts("message"), QStringList{lostCodes("share/quillet/FONTS.dtf")});
    EXPECT_EQ(prompts.shown.size(), 1u);
    EXPECT_TRUE(control<QMenu>("OpenRecent1")->menuAction()->isEnabled());
    EXPECT_EQ(recentCaptions(), QStringList{"0: " + path("texts.fxt")});
}

TEST_F(UiInstalled, TheUsersOwnMapComesBeforeTheShippedOne)
{
    ASSERT_TRUE(QDir().mkpath(path("home/.config/quillet")));
    writeFile("home/.config/quillet/FONTS.dtf", "SYMB=U\r\n");
    start();
    EXPECT_EQ(prompts.texts("message"), QStringList{lostCodes("home/.config/quillet/FONTS.dtf")});
    EXPECT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(GXT2Rus::FontMap().front(), 'U');
    EXPECT_FALSE(control<QMenu>("OpenRecent1")->menuAction()->isEnabled()); // no list yet
}

TEST_F(UiInstalled, WithoutAnyMapTheProgramEndsAfterItsMessage)
{
    ASSERT_TRUE(QFile::remove(path("share/quillet/FONTS.dtf")));
    start();
    EXPECT_EQ(prompts.texts("error"),
              QStringList{QString::fromUtf8("Файл FONTS.dtf не найден. Программа будет закрыта.")});
    EXPECT_FALSE(window->isVisible());
}

// A recent list that cannot be written is reported and changes nothing
// else: the file is open under its name.
TEST_F(UiInstalled, UserFolderThatCannotBeMadeIsReportedAndTheFileStaysOpen)
{
    ASSERT_TRUE(QDir().mkpath(path("home")));
    writeFile("home/.config", "a file where the folder belongs");
    writeFile("texts.fxt", "KEY1 Hello\r\n");
    start({path("texts.fxt")});
    EXPECT_EQ(prompts.count("platformError"), 1);
    EXPECT_EQ(rows().rowCount(), 1); // the file was read
    EXPECT_EQ(shownCaption(), "texts.fxt");
    EXPECT_EQ(doc().CurrentFileName(), stdPath("texts.fxt"));
    EXPECT_EQ(doc().Modified(), 0);
    EXPECT_TRUE(window->isVisible());
}
