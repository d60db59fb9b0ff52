// The program itself, started as a desktop starts it: a copy of the built
// "quillet" in a temporary program folder, run offscreen with a file. With
// QUILLET_EXIT_AFTER_STARTUP set it closes once its start-up has run (how the
// package check starts the installed editor), but not while a message box
// waits for an answer.

#include "generated/installlayout.h"
#include "tests/support/programcopy.h"
#include "tests/support/tempfolder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class UiProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (quillet::kInstalledLayout)
            GTEST_SKIP() << "this build is laid out to be installed";
        programCopy = CopyProgram(QUILLET_PROGRAM, folder.path(), "quillet");
        fs::copy_file(QUILLET_TEST_FONTS_DTF, folder.file("FONTS.dtf"));
    }

    // Starts the program's copy with one argument, in the temporary folder,
    // exiting after start-up.
    void start(const std::string &argument)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUILLET_EXIT_AFTER_STARTUP", "1");
        env.insert("HOME", QString::fromStdString(folder.file("home")));
        env.remove("XDG_CONFIG_HOME");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.setWorkingDirectory(QString::fromStdString(folder.path().string()));
        // Read as text: Windows writes its line ends as CR LF.
        program.start(QString::fromStdString(programCopy), {QString::fromStdString(argument)},
                      QIODevice::ReadWrite | QIODevice::Text);
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    }

    TempFolder folder;
    std::string programCopy;
    QProcess program;
};

} // namespace

TEST_F(UiProgram, OpensTheFileListsItBesideItselfAndExitsCleanly)
{
    const std::string texts = folder.write("Some texts.fxt", "KEY1 Hello\r\nKEY2 World\r\n");
    start(texts);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(TempFolder::read(folder.file("QUILLET.ini")), "FilePass=" + texts + "\r\n");
    EXPECT_FALSE(fs::exists(folder.file("home/.config/quillet/QUILLET.ini")));
}

TEST_F(UiProgram, AStartUpThatReportsWaitsForTheAnswer)
{
    start(folder.file("absent.fxt")); // its error box waits, offscreen, for ever
    EXPECT_FALSE(program.waitForFinished(1500));
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_FALSE(fs::exists(folder.file("QUILLET.ini")));
}

TEST_F(UiProgram, HelpAndVersionPrintAndExitWithoutAWindow)
{
    struct Case
    {
        std::string argument;
        std::vector<std::string> printed; // lines the output holds
    };
    const std::vector<Case> cases = {
        {"--help",
         {"Usage: quillet [FILE.fxt]", "  --version  show the version and exit",
          "Font map read at start: " + folder.file("FONTS.dtf")}},
        {"--version", {"Quillet (Rus) 1.0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument);
        start(c.argument);
        ASSERT_TRUE(program.waitForFinished(10000)); // a window would wait for its error box
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        const std::string out = program.readAllStandardOutput().toStdString();
        for (const std::string &line : c.printed)
            EXPECT_NE(out.find(line + "\n"), std::string::npos) << out;
        EXPECT_FALSE(fs::exists(folder.file("QUILLET.ini"))); // nothing was opened
    }
}

TEST_F(UiProgram, AFileCalledLikeAnOptionOpensWithItsFolderNamed)
{
    folder.write("--help", "KEY1 Hello\r\n");
    start("./--help");
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(TempFolder::read(folder.file("QUILLET.ini")), "FilePass=" + folder.file("--help") + "\r\n");
}
