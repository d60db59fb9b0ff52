// An edit session through the real window that runs until it is killed:
// the kill test of the recovery journal starts it on a file, kills it at a
// random moment and recovers what its journal holds.
//
//   reliability_journal_session PROGRAM_FOLDER FILE SEED
//
// The window starts as the program does, on FILE, with the font map of
// PROGRAM_FOLDER; the journals go to $XDG_STATE_HOME. Then commands come one
// after another, as a user gives them (typing into texts and names, rows
// added, inserted and deleted, undo, redo, Replace All), chosen by SEED. The
// session reports on descriptor 3, a line each:
//   "C seq hash"  a change was journaled, the rows' hash after it (written
//                 before the journal's writer may take the change)
//   "F seq"       the journal reached the disk up to that change
//   "R"           the file is open (after "C 0 hash" of its rows)

#include "files/textfile.h"
#include "recovery/recoveryjournal.h"
#include "tests/reliability/rowshash.h"
#include "ui/application.h"
#include "ui/contenttable.h"
#include "ui/findbar.h"
#include "ui/mainu.h"
#include "ui/recoverycommands.h"
#include "ui/userprompts.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include <unistd.h>

namespace {

// Every box answered No, every dialog cancelled, nothing shown.
class SilentPrompts : public quillet::ui::UserPrompts
{
public:
    void platformError(QWidget *, const QString &) override {}
    void error(QWidget *, const QString &) override {}
    void message(QWidget *, const QString &) override {}
    bool askYesNo(QWidget *, const QString &) override { return false; }
    Answer askYesNoCancel(QWidget *, const QString &) override { return Answer::Cancel; }
    std::string openFileName(QWidget *) override { return {}; }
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

void report(const std::string &line)
{
    const std::string out = line + "\n";
    (void)!::write(3, out.data(), out.size()); // one write: whole lines, also from two threads
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quillet::ui::SetUpApplication();
    quillet::files::SetProgramFolderForTesting(argv[1]);
    SilentPrompts prompts;
    quillet::ui::TMainF window(std::vector<std::string> {"quillet", argv[2]}, prompts);
    window.show();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window) || window.document().table().isEmpty())
        return 3;

    quillet::recovery::RecoveryJournal &journal = window.recovery()->journal();
    const quillet::document::DocumentTable &rows = window.document().table();
    // Written often, so that kills land before, in and after writes.
    journal.writer().setTiming({std::chrono::milliseconds(2), std::chrono::milliseconds(8)});
    journal.setChangeListener([&](uint64_t seq) {
        report("C " + std::to_string(seq) + " " + std::to_string(RowsHash(rows)));
    });
    journal.writer().setWrittenListener([](uint64_t seq) { report("F " + std::to_string(seq)); });
    report("C 0 " + std::to_string(RowsHash(rows)));
    report("R");

    auto *table = window.findChild<quillet::ui::ContentTable *>(QStringLiteral("Content"));
    auto action = [&](const char *name) { return window.findChild<QAction *>(QString::fromLatin1(name)); };
    std::mt19937 random(static_cast<unsigned>(std::stoul(argv[3])));
    auto pick = [&](int n) { return n <= 1 ? 0 : static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto editor = [&](int row, int column) {
        table->setFocus();
        table->goToCell(row, column);
        QApplication::processEvents();
        return table->cellEditor();
    };
    auto letters = [&](int n) {
        QString typed;
        for (int i = 0; i < n; ++i)
            typed += QChar(u'a' + pick(26));
        return typed;
    };
    for (;;) {
        const int count = rows.rowCount();
        switch (pick(12)) {
        case 0:
        case 1:
        case 2:
        case 3:
            if (QLineEdit *cell = editor(pick(count), 1)) {
                QTest::keyClicks(cell, letters(1 + pick(6)));
                if (pick(3) == 0)
                    QTest::keyClick(cell, Qt::Key_Backspace);
            }
            break;
        case 4:
            if (QLineEdit *cell = editor(pick(count), 0))
                QTest::keyClicks(cell, letters(1).toUpper());
            break;
        case 5:
            if (QLineEdit *cell = editor(pick(count), 1))
                QTest::keyClick(cell, Qt::Key_Insert);
            break;
        case 6:
            action("addName1")->trigger();
            break;
        case 7:
            if (count > 2)
                action("DelName1")->trigger();
            break;
        case 8:
        case 9:
            action("Undo1")->trigger();
            break;
        case 10:
            action("Redo1")->trigger();
            break;
        case 11: {
            action("Replace1")->trigger();
            QApplication::processEvents();
            auto *bar = window.findChild<quillet::ui::FindBar *>(QStringLiteral("FindBar"));
            bar->findChild<QLineEdit *>(QStringLiteral("findText"))->setText(letters(1));
            bar->findChild<QLineEdit *>(QStringLiteral("replaceText"))->setText(letters(2));
            bar->findChild<QToolButton *>(QStringLiteral("replaceAll"))->click();
            break;
        }
        }
        QApplication::processEvents();
    }
}
