#pragma once

// A main window started as the program starts it, in a temporary program
// folder holding the shipped "FONTS.dtf", with scripted dialogs.

#include "contentmodel.h"
#include "contenttable.h"
#include "fakeprompts.h"
#include "mainu.h"
#include "textfile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLET_TEST_FONTS_DTF), path("FONTS.dtf")));
        quillet::SetProgramFolderForTesting(dir.path().toStdString());
        savedCurrent = QDir::currentPath();
    }

    void TearDown() override
    {
        window.reset();
        QDir::setCurrent(savedCurrent);
        quillet::SetProgramFolderForTesting({});
        quillet::SetWriteBudgetForTesting(-1);
    }

    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    std::string stdPath(const char *name) const { return path(name).toStdString(); }

    void writeFile(const char *name, const QByteArray &bytes)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray readFile(const char *name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Starts the window with the given command-line arguments after the
    // program's own path, and waits for its first activation.
    void start(const QStringList &arguments = {})
    {
        window = std::make_unique<TMainF>(QStringList{QStringLiteral("quillet")} + arguments);
        window->show();
        QApplication::setActiveWindow(window.get());
        // A start-up that ends the program closes the window at once.
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->isActiveWindow() || !window->isVisible(); }));
        table()->setFocus();
        QApplication::processEvents();
    }

    ContentTable *table() const { return window->Content; }
    ContentModel *model() const { return window->contentModel(); }
    quillet::OpenDocument &doc() const { return window->document(); }
    const quillet::DocumentTable &rows() const { return window->document().table(); }

    // Makes a cell current and returns its editor.
    QLineEdit *cell(int row, int column)
    {
        table()->setFocus();
        table()->goToCell(row, column);
        QApplication::processEvents();
        return table()->cellEditor();
    }

    // Makes a cell current and types text at the end of what it holds.
    void append(int row, int column, const QString &text)
    {
        QLineEdit *editor = cell(row, column);
        ASSERT_NE(editor, nullptr);
        editor->end(false);
        type(editor, text);
    }

    // Types text into the focused widget key by key, as a keyboard does.
    static void type(QWidget *widget, const QString &text)
    {
        for (QChar ch : text) {
            Qt::Key key = ch.isLetterOrNumber() && ch.unicode() < 128
                ? Qt::Key(ch.toUpper().unicode())
                : (ch.unicode() < 128 ? Qt::Key(ch.unicode()) : Qt::Key_unknown);
            QTest::sendKeyEvent(QTest::Click, widget, key, QString(ch), Qt::NoModifier);
        }
    }

    // Sends a key to the widget that has the focus.
    static void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, mods);
    }

    // Fills the document through the window's own file reading.
    void openFile(const char *name, const QByteArray &bytes)
    {
        writeFile(name, bytes);
        prompts.openNames.push_back(path(name));
        window->ToolButton3Click();
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    QString savedCurrent;
    FakePrompts prompts;
    std::unique_ptr<TMainF> window;
};
