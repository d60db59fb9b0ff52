#pragma once

// The real main window, started as the program starts it in a temporary
// program folder holding the shipped "FONTS.dtf", its dialogs answered by
// FakePrompts and driven by key and mouse events.

#include "files/textfile.h"
#include "tests/support/envguard.h"
#include "tests/support/fakeprompts.h"
#include "tests/support/tempfolder.h"
#include "tests/support/windowcontrols.h"
#include "ui/contentmodel.h"
#include "ui/contenttable.h"
#include "ui/mainu.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class MainWindowFixture : public ::testing::Test
{
protected:
    // Makes the temporary folder the program folder, with the shipped
    // "FONTS.dtf" in it; the window is not started yet.
    void SetUp() override;
    // Closes the window without a question, then gives back the program
    // folder and the current folder.
    void TearDown() override;

    // Returns the program folder (no "/" at the end).
    QString folderPath() const;
    // Returns the path of name in the program folder.
    QString path(const QString &name) const;
    std::string stdPath(const QString &name) const { return path(name).toStdString(); }

    // Writes bytes to name in the program folder (a failed test on error).
    void writeFile(const QString &name, const QByteArray &bytes);
    // Returns the bytes of name in the program folder, empty when missing.
    QByteArray readFile(const QString &name) const;

    // Starts the window with the given command-line arguments after the
    // program's own path, and waits for its first activation (or for the
    // close of a start-up that ends the program). The window shows its
    // prompts through windowPrompts when set, else through prompts, and its
    // file reads and writes spend disk.
    void start(const QStringList &arguments = {});
    // The same with the arguments as the system's bytes, as main() passes
    // them.
    void startWithBytes(const std::vector<std::string> &arguments);
    // Called by start with each new window before it is shown: a suite
    // gives the window what it acts on here.
    virtual void prepareWindow(quillet::ui::TMainF &) {}

    // Returns the window's control of type T named name; fails the test
    // when there is none.
    template <class T>
    T *control(const char *name) const
    {
        return ::control<T>(window.get(), name);
    }

    quillet::ui::ContentTable *table() const { return control<quillet::ui::ContentTable>("Content"); }
    quillet::ui::ContentModel *model() const { return window->contentModel(); }
    quillet::document::OpenDocument &doc() const { return window->document(); }
    const quillet::document::DocumentTable &rows() const { return window->document().table(); }

    // Makes a cell current and returns its editor (nullptr when none opened).
    QLineEdit *cell(int row, int column);
    // Makes a cell current and types text at the end of what it holds.
    void append(int row, int column, const QString &text);
    // Makes a cell current and types text where its editor puts the caret.
    void typeIntoCell(int row, int column, const QString &text);
    // Types text into widget key by key, as a keyboard does.
    static void type(QWidget *widget, const QString &text);
    // Sends a key to the widget that has the focus.
    static void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);

    // Writes bytes to name and opens it with the toolbar's Open button.
    void openFile(const QString &name, const QByteArray &bytes);
    // Opens name (in the program folder) with Ctrl+O.
    void openWithKeys(const QString &name);

    // Returns the window's caption without the mark of unsaved work that
    // the desktop adds while Modified is 1.
    QString shownCaption() const;

    // Returns what the table shows in a cell, as the user reads it.
    QString shown(int row, int column) const;
    // Returns Windows-1251 bytes as text.
    static QString decoded(std::string_view bytes);

    TempFolder programFolder;
    // The user's state folder of the test ($XDG_STATE_HOME, on Windows
    // %LOCALAPPDATA%): the journals of unsaved work go to
    // stateFolder/quillet/journal/.
    TempFolder stateFolder;
#ifdef _WIN32
    EnvGuard stateHome {"LOCALAPPDATA", stateFolder.path().string()};
#else
    EnvGuard stateHome {"XDG_STATE_HOME", stateFolder.path().string()};
#endif
    QString savedCurrent;
    FakePrompts prompts;
    quillet::ui::UserPrompts *windowPrompts = nullptr;
    // The window's disk: set writable or readable to make it fail as a
    // full or bad disk does.
    quillet::files::IoLimits disk;
    std::unique_ptr<quillet::ui::TMainF> window;
};
