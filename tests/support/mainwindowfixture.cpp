/*
 * Runs the real window in a throwaway program folder and drives it as a user would. SetUp()
 * readies the folder and the settings, then start() or startWithBytes() must make the window
 * before a helper that uses it is called. Helpers that open files queue the dialog's answer first
 * and trigger the dialog second. TearDown() destroys the window before it restores the state
 * shared by the whole process.
 */
#include "tests/support/mainwindowfixture.h"

#include "encoding/cp1251.h"
#include "ui/pathtext.h"
#include "ui/usersettings.h"

using namespace quillet::document;
using namespace quillet::files;
using namespace quillet::ui;

void MainWindowFixture::SetUp()
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLET_TEST_FONTS_DTF), path("FONTS.dtf")));
    quillet::files::SetProgramFolderForTesting(programFolder.path().string());
    savedCurrent = QDir::currentPath();
    // Each test starts with no user settings (kept in a folder of the run).
    quillet::ui::OpenUserSettings()->clear();
}

void MainWindowFixture::TearDown()
{
    // A test may end without having started a window.
    if (window)
        window->document().setModified(0); // no question at teardown
    window.reset();
    QDir::setCurrent(savedCurrent);
    quillet::files::SetProgramFolderForTesting({});
}

QString MainWindowFixture::folderPath() const
{
    return QString::fromStdString(programFolder.path().string());
}

QString MainWindowFixture::path(const QString &name) const
{
    return QDir(folderPath()).filePath(name);
}

// A failed ASSERT returns from this helper only, so the calling test runs on unless it checks for
// the failure itself.
void MainWindowFixture::writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << name.toStdString();
}

// A missing file and an empty one give the same result.
QByteArray MainWindowFixture::readFile(const QString &name) const
{
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void MainWindowFixture::start(const QStringList &arguments)
{
    std::vector<std::string> bytes;
    for (const QString &argument : arguments)
        bytes.push_back(PathBytes(argument));
    startWithBytes(bytes);
}

void MainWindowFixture::startWithBytes(const std::vector<std::string> &arguments)
{
    // Takes the place of the program's own path, so the argument "a.txt" arrives second, after
    // "quillet".
    std::vector<std::string> commandLine{"quillet"};
    commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
    // The choice is made here, so windowPrompts must be set before the start to have an effect.
    window = std::make_unique<TMainF>(commandLine, windowPrompts ? *windowPrompts : prompts);
    window->setIoLimits(&disk);
    prepareWindow(*window);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->isActiveWindow() || !window->isVisible(); }));
    table()->setFocus();
    QApplication::processEvents();
}

QLineEdit *MainWindowFixture::cell(int row, int column)
{
    // The editor belongs to the table and can close when the cell or the focus changes, so fetch
    // it anew rather than keep the pointer.
    table()->setFocus();
    table()->goToCell(row, column);
    QApplication::processEvents();
    return table()->cellEditor();
}

void MainWindowFixture::append(int row, int column, const QString &text)
{
    QLineEdit *editor = cell(row, column);
    ASSERT_NE(editor, nullptr);
    // Moves the caret without selecting; typing over a selection would replace the text.
    editor->end(false);
    type(editor, text);
}

void MainWindowFixture::typeIntoCell(int row, int column, const QString &text)
{
    QLineEdit *editor = cell(row, column);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, text);
}

void MainWindowFixture::type(QWidget *widget, const QString &text)
{
    for (QChar ch : text) {
        // Qt's key codes equal ASCII for these characters: "a" is sent as Key_A (0x41) and "." as
        // Key_Period (0x2E). A Cyrillic letter goes as Key_unknown, and its text alone tells the
        // widget what was typed.
        Qt::Key key = ch.isLetterOrNumber() && ch.unicode() < 128
            ? Qt::Key(ch.toUpper().unicode())
            : (ch.unicode() < 128 ? Qt::Key(ch.unicode()) : Qt::Key_unknown);
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(ch), Qt::NoModifier);
    }
}

void MainWindowFixture::press(Qt::Key key, Qt::KeyboardModifiers mods)
{
    // Looked up at each call, so the key reaches an editor or dialog that has taken the focus
    // since the last one.
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, mods);
}

void MainWindowFixture::openFile(const QString &name, const QByteArray &bytes)
{
    writeFile(name, bytes);
    // Queued before the click, because the dialog is answered during it. The name goes to prompts,
    // even when windowPrompts is set.
    prompts.openNames.push_back(path(name));
    window->ToolButton3Click();
    QApplication::processEvents();
}

void MainWindowFixture::openWithKeys(const QString &name)
{
    // The file must already exist if the opening is to succeed; unlike openFile(), this writes
    // nothing.
    prompts.openNames.push_back(path(name));
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    QApplication::processEvents();
}

QString MainWindowFixture::shown(int row, int column) const
{
    return model()->data(model()->index(row, column), Qt::DisplayRole).toString();
}

QString MainWindowFixture::decoded(std::string_view bytes)
{
    return quillet::encoding::FromCp1251(bytes);
}

QString MainWindowFixture::shownCaption() const
{
    // The window puts the placeholder "[*]" last and doubles any "[*]" of
    // the caption itself.
    QString title = window->windowTitle();
    if (title.endsWith(QStringLiteral("[*]")))
        title.chop(3);
    // A title of "a[*][*]b[*]" loses its last three characters, then becomes "a[*]b".
    return title.replace(QStringLiteral("[*][*]"), QStringLiteral("[*]"));
}
