#pragma once

// What the window benchmarks share: a program folder holding the shipped
// "FONTS.dtf", prompts that answer the open dialog with one path, and the
// real window shown and active, as the program starts it.

#include "encoding/gxt2rus.h"
#include "files/textfile.h"
#include "ui/contenttable.h"
#include "ui/mainu.h"
#include "ui/userprompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace quillet::bench {

// Answers the open dialog with path; every other prompt is silent.
class BenchPrompts : public ui::UserPrompts
{
public:
    QString path;
    void platformError(QWidget *, const QString &) override {}
    void error(QWidget *, const QString &) override {}
    void message(QWidget *, const QString &) override {}
    bool askYesNo(QWidget *, const QString &) override { return false; }
    Answer askYesNoCancel(QWidget *, const QString &) override { return Answer::No; }
    std::string openFileName(QWidget *) override { return path.toStdString(); }
    std::string saveFileName(QWidget *, const std::string &) override { return {}; }
    std::optional<QString> editText(QWidget *, const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::string openFileOfType(QWidget *, const QString &, const FileType &) override { return {}; }
    std::string saveFileOfType(QWidget *, const QString &, const FileType &) override { return {}; }
    int chooseItem(QWidget *, const QString &, const QStringList &) override { return -1; }
    void openUrl(QWidget *, const QString &) override {}
};

// A temporary program folder with the shipped "FONTS.dtf" copied in and
// loaded.
class BenchProgramFolder
{
public:
    BenchProgramFolder()
    {
        QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath("FONTS.dtf"), dir.filePath("FONTS.dtf"));
        files::SetProgramFolderForTesting(dir.path().toStdString());
        GXT2Rus::LoadFontMap(files::ProgramFolder());
    }

    // Returns the path of name in the folder.
    std::string path(const QString &name) const { return dir.filePath(name).toStdString(); }

private:
    QTemporaryDir dir;
};

// Returns the main window, shown and active; stops the run when it does not
// become active.
inline std::unique_ptr<ui::TMainF> ShowWindow(ui::UserPrompts &prompts)
{
    auto window = std::make_unique<ui::TMainF>(QStringList {QStringLiteral("quillet")}, prompts);
    window->show();
    QApplication::setActiveWindow(window.get());
    if (!QTest::qWaitForWindowActive(window.get()))
        qFatal("the window did not become active");
    return window;
}

// Returns the window's table, found by its name as a test finds it; stops
// the run when there is none.
inline ui::ContentTable *WindowTable(ui::TMainF &window)
{
    auto *content = window.findChild<ui::ContentTable *>(QStringLiteral("Content"));
    if (!content)
        qFatal("the window has no table named Content");
    return content;
}

// Runs what the event loop runs after a keystroke: the repaint it caused
// and the deletion of closed cell editors. Timed with the keystroke.
inline void Settle()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Times a character typed into editor and taken back, by turns, each with
// what the event loop then runs.
inline void TypeAndTakeBack(benchmark::State &state, QWidget *editor)
{
    bool add = true;
    for (auto _ : state) {
        QTest::keyClick(editor, add ? Qt::Key_X : Qt::Key_Backspace);
        add = !add;
        Settle();
    }
}

} // namespace quillet::bench
