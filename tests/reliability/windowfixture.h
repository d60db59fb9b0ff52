#pragma once

// The real main window, started as the program starts it in a scratch
// program folder with the shipped "FONTS.dtf", its dialogs answered by a
// script and driven by key events.

#include "contentmodel.h"
#include "contenttable.h"
#include "mainu.h"
#include "textfile.h"
#include "userprompts.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace reliability {

// Answers dialogs from queues and records every report shown.
class ScriptedPrompts : public UserPrompts
{
public:
    ScriptedPrompts() { UserPrompts::setInstance(this); }
    ~ScriptedPrompts() override { UserPrompts::setInstance(nullptr); }

    void platformError(QWidget *, const QString &m) override { reports << UserPrompts::withFinalPeriod(m); }
    void error(QWidget *, const QString &m) override { reports << m; }
    void message(QWidget *, const QString &m) override { reports << m; }
    bool askYesNo(QWidget *, const QString &question) override
    {
        questions << question;
        bool yes = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.pop_front();
        return yes;
    }
    QString openFileName(QWidget *) override { return next(openNames); }
    QString saveFileName(QWidget *) override { return next(saveNames); }
    void openUrl(const QString &) override {}

    std::deque<bool> answers; // Yes/No, in order; No when empty
    std::deque<QString> openNames;
    std::deque<QString> saveNames;
    QStringList reports;
    QStringList questions;

private:
    static QString next(std::deque<QString> &queue)
    {
        if (queue.empty())
            return {};
        QString name = queue.front();
        queue.pop_front();
        return name;
    }
};

class WindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLET_DATA_DIR "FONTS.dtf"), path("FONTS.dtf")));
        quillet::SetProgramFolderForTesting(dir.path().toStdString());
        prepareProgramFolder();
        window = std::make_unique<TMainF>(QStringList{QStringLiteral("quillet")});
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override
    {
        quillet::SetWriteBudgetForTesting(-1);
        if (window)
            window->document().setModified(0); // no question at teardown
        window.reset();
        quillet::SetProgramFolderForTesting({});
    }

    // Puts what the program folder must hold before the window starts.
    virtual void prepareProgramFolder() {}

    QString path(const QString &name) const { return dir.filePath(name); }
    std::string stdPath(const QString &name) const { return path(name).toStdString(); }

    // Opens a file with Ctrl+O, the open dialog answering with name.
    void openWithKeys(const QString &name)
    {
        prompts.openNames.push_back(path(name));
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
        QApplication::processEvents();
    }

    // Types text into a cell of the table, key by key.
    void typeIntoCell(int row, int column, const QString &text)
    {
        window->Content->setFocus();
        window->Content->goToCell(row, column);
        QApplication::processEvents();
        QLineEdit *editor = window->Content->cellEditor();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, text);
    }

    // Returns what the table shows in a cell, as the user reads it.
    QString shown(int row, int column) const
    {
        return window->contentModel()->data(window->contentModel()->index(row, column), Qt::DisplayRole).toString();
    }

    static QString decoded(const std::string &bytes)
    {
        QStringDecoder decoder("windows-1251");
        return decoder(QByteArray::fromStdString(bytes));
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<TMainF> window;
};

} // namespace reliability
