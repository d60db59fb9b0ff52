// The translation memory through the real window: suggestions for the
// current row from the document itself, from an FXT pair and from a TMX
// file, one taken by its key as one undo step and saved as typed text is,
// Fill From Memory and its undo, the memory's entries kept across runs, a
// broken TMX refused, and the checks' settings dialog.

#include "memory/memorybuild.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/nextmodal.h"
#include "translation/checkkinds.h"
#include "ui/checksettingsdialog.h"
#include "ui/memorycommands.h"
#include "ui/memorydialog.h"
#include "ui/memoryservice.h"
#include "ui/sourcecolumn.h"
#include "ui/suggestionspane.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>

using namespace quillet::memory;
using namespace quillet::translation;
using namespace quillet::ui;

// Drives the memory through the window's own actions and cell editors. Building the memory and
// showing its suggestions are separate steps: openSource ends with settle, which waits for the
// build, and goTo then moves to a row and refreshes the pane, so a test must call goTo before it
// reads the suggestions of a row. The texts at the end are the same in source and translation, so
// each row starts out holding its own source text.
class UiMemory : public MainWindowFixture
{
protected:
    MemoryCommands *commands() const { return window->memoryCommands(); }
    MemoryService *memory() const { return commands()->memory(); }
    SuggestionsPane *pane() const { return commands()->suggestions(); }
    void openSource(const QString &name, const QByteArray &bytes)
    {
        writeFile(name, bytes);
        prompts.openNames.push_back(path(name));
        window->sourceColumn()->OpenSourceText1->trigger();
        settle();
    }
    // Waits for the memory's build and lets the window take it in.
    void settle()
    {
        // The wait comes first, so that the event passes after it find the build finished. The
        // second pass handles what the first one may have posted.
        memory()->waitForBuild();
        QApplication::processEvents();
        QApplication::processEvents();
    }
    void goTo(int row)
    {
        window->activateWindow(); // back from a dialog
        QApplication::processEvents();
        QLineEdit *editor = cell(row, 1);
        ASSERT_NE(editor, nullptr);
        QApplication::processEvents();
        // Refreshed directly, so that the checks that follow do not depend on when the pane
        // updates by itself.
        pane()->refresh();
    }
    // Types text over the translation of row, as a user does.
    void retype(int row, const QString &text)
    {
        QLineEdit *editor = cell(row, 1);
        ASSERT_NE(editor, nullptr);
        // With everything selected, the first typed letter replaces the old text instead of being
        // added to it.
        editor->selectAll();
        type(editor, text);
        QApplication::processEvents();
    }
    QString progress() const
    {
        auto *label = control<QStatusBar>("sStatusBar1")->findChild<QLabel *>(QStringLiteral("SourceProgress"));
        // A missing label gives an empty string. A check that a word is absent would then pass as
        // well, so it needs a check beside it that some other word is present.
        return label ? label->text() : QString();
    }
    // Returns the line of name in the FXT bytes, without its name.
    static QByteArray lineOf(const QByteArray &bytes, const QByteArray &name)
    {
        // The space after the name keeps "A" from matching a longer name such as "AB". For "B Open
        // the door\r" the first two characters are dropped and trimmed() removes the carriage
        // return that splitting at the line feed leaves behind.
        for (const QByteArray &line : bytes.split('\n'))
            if (line.startsWith(name + ' '))
                return line.mid(name.size() + 1).trimmed();
        return {};
    }

    // A and B share one source text and so match fully, C differs from them by the one word "red"
    // and matches in part, and D is the unrelated row.
    const QByteArray kSource = "A Open the door\r\nB Open the door\r\nC Open the red door\r\nD Close it\r\n";
    const QByteArray kTranslation = "A Open the door\r\nB Open the door\r\nC Open the red door\r\nD Close it\r\n";
};

TEST_F(UiMemory, ASuggestionFromTheDocumentIsTakenByItsKeyAsOneUndoStepAndSavedAsTyped)
{
    start();
    openFile("ru.fxt", kTranslation);
    openSource("en.fxt", kSource);
    ASSERT_TRUE(memory()->isReady());
    retype(0, QString::fromUtf8("Открой дверь"));

    goTo(2); // "Open the red door": like A and B, not the same
    ASSERT_FALSE(pane()->suggestions().empty());
    const Suggestion &best = pane()->suggestions().front();
    // C has one word more than A, so the match must be good but never full. The exact percentage
    // is left open.
    EXPECT_GT(best.percent, 50);
    EXPECT_LT(best.percent, 100);
    EXPECT_EQ(best.source, "Open the door");
    EXPECT_TRUE(control<QLabel>("Suggestion1")->text().contains("%"));

    goTo(1); // the same source text as A
    ASSERT_FALSE(pane()->suggestions().empty());
    EXPECT_EQ(pane()->suggestions().front().percent, 100);
    // Typing into A has already put steps into the history, so the count is compared with this
    // value and not with zero.
    const int steps = doc().history().count();
    press(Qt::Key_1, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(shown(1, 1), QString::fromUtf8("Открой дверь"));
    EXPECT_EQ(doc().history().count(), steps + 1);
    EXPECT_EQ(doc().history().undoText(), "Use Suggestion");
    window->ToolButton6Click();
    const QByteArray saved = readFile("ru.fxt");
    EXPECT_EQ(lineOf(saved, "B"), lineOf(saved, "A")); // the bytes a typed text gives
    // Equal lines alone would also be found if neither row had changed, so B must differ from its
    // old text too.
    EXPECT_NE(lineOf(saved, "B"), "Open the door");

    control<QAction>("Undo1")->trigger();
    EXPECT_EQ(shown(1, 1), "Open the door");
    // Undo takes back only the suggestion in B. The typing in A was an earlier step and stays.
    EXPECT_EQ(shown(0, 1), QString::fromUtf8("Открой дверь"));
    // A key with no suggestion behind it changes nothing.
    goTo(3);
    press(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(shown(3, 1), "Close it");
    EXPECT_TRUE(prompts.reports().isEmpty()) << prompts.log().join('\n').toStdString();
}

TEST_F(UiMemory, FillFromMemoryFillsOnlyTheSameSourceTextAsOneUndoStep)
{
    start();
    openFile("ru.fxt", kTranslation);
    // Fill before a source text is open: said, nothing done.
    commands()->FillFromMemory1->trigger();
    EXPECT_EQ(prompts.count("message"), 1);
    openSource("en.fxt", kSource);
    retype(0, "Otkroj dver");
    const int steps = doc().history().count();

    // Only B qualifies: its source text is that of A, which now has a translation. C is similar
    // but not the same.
    commands()->FillFromMemory1->trigger();
    EXPECT_EQ(prompts.texts("message").last(), "1 row filled from the translation memory.");
    EXPECT_EQ(shown(1, 1), "Otkroj dver");
    EXPECT_EQ(shown(2, 1), "Open the red door"); // below 100 %: left
    EXPECT_EQ(doc().history().count(), steps + 1);
    EXPECT_EQ(doc().history().undoText(), "Fill From Memory");
    control<QAction>("Undo1")->trigger();
    EXPECT_EQ(shown(1, 1), "Open the door");
    EXPECT_EQ(shown(0, 1), "Otkroj dver");
    // Nothing more to fill after a second one.
    commands()->FillFromMemory1->trigger();
    // After the undo above, the first of these two fills B again, so the second finds nothing left
    // and reports 0 rows.
    commands()->FillFromMemory1->trigger();
    EXPECT_EQ(prompts.texts("message").last(), "0 rows filled from the translation memory.");
}

TEST_F(UiMemory, EntriesAddedInTheDialogGiveSuggestionsAndLastAcrossRuns)
{
    // The two files are paired by entry name: X joins "Close it" to "Zakroj", which is the full
    // match expected for row D later on.
    writeFile("old-en.fxt", "X Close it\r\nY Open the window\r\n");
    writeFile("old-ru.fxt", "X Zakroj\r\nY Otkroj okno\r\n");
    writeFile("mem.tmx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<tmx version=\"1.4\"><header srclang=\"en\" datatype=\"plaintext\" segtype=\"sentence\""
                         " adminlang=\"en\" o-tmf=\"t\" creationtool=\"t\" creationtoolversion=\"1\"/>\n"
                         "<body><tu><tuv xml:lang=\"en\"><seg>Open the green door</seg></tuv>"
                         "<tuv xml:lang=\"ru\"><seg>Open krasnuyu dver</seg></tuv></tu></body></tmx>\n");
    writeFile("broken.tmx", "<?xml version=\"1.0\"?>\n<tmx version=\"1.4\">\n<body>\n<tu></body>\n</tmx>\n");
    start();
    openFile("ru.fxt", kTranslation);
    openSource("en.fxt", kSource);

    // Queued in the order in which the buttons clicked below ask for them: the pair's source, the
    // pair's translation, the good TMX and then the broken one.
    prompts.openNames.push_back(path("old-en.fxt"));
    prompts.openNames.push_back(path("old-ru.fxt"));
    prompts.openNames.push_back(path("mem.tmx"));
    prompts.choices.push_back(0); // en -> ru
    prompts.openNames.push_back(path("broken.tmx"));
    // Set up before the action is triggered, because the trigger does not return until the dialog
    // has been closed.
    OnNextModal<MemoryDialog>([this](MemoryDialog *dialog) {
        auto button = [dialog](const QString &caption) {
            for (QPushButton *b : dialog->findChildren<QPushButton *>())
                if (b->text() == caption)
                    return b;
            // The cast gives both return statements the same type, which the lambda's deduced
            // return type requires.
            return static_cast<QPushButton *>(nullptr);
        };
        button(QString::fromUtf8("Add FXT Pair\u2026"))->click();
        button(QString::fromUtf8("Add TMX\u2026"))->click();
        button(QString::fromUtf8("Add TMX\u2026"))->click(); // the broken one: refused
        EXPECT_EQ(dialog->findChild<QListWidget *>("MemoryEntries")->count(), 3);
        // The dialog is left by reject, yet the entries must be kept: they take effect when added
        // and do not wait for an OK.
        dialog->reject();
    });
    commands()->TranslationMemory1->trigger();
    ASSERT_EQ(prompts.count("error"), 1) << prompts.log().join('\n').toStdString();
    EXPECT_TRUE(prompts.texts("error").first().contains("broken.tmx:4:")) << prompts.texts("error").first().toStdString();
    // The entries have changed, so the memory has to be built again before its suggestions can be
    // read.
    settle();

    goTo(3); // "Close it": the pair's X
    ASSERT_FALSE(pane()->suggestions().empty());
    EXPECT_EQ(pane()->suggestions().front().translation, "Zakroj");
    EXPECT_EQ(pane()->suggestions().front().percent, 100);
    goTo(2); // "Open the red door": the TMX unit, "green" marked as what differs
    ASSERT_FALSE(pane()->suggestions().empty());
    const Suggestion &tmx = pane()->suggestions().front();
    EXPECT_EQ(tmx.translation, "Open krasnuyu dver");
    EXPECT_LT(tmx.percent, 100);
    ASSERT_EQ(tmx.differences.size(), 1u);
    // A difference is a start and a length within the suggestion's source text. Here a single one
    // must cover exactly the word that stands in place of "red".
    EXPECT_EQ(tmx.source.substr(tmx.differences[0].begin, tmx.differences[0].length), "green");
    EXPECT_TRUE(control<QLabel>("Suggestion1")->text().contains("<u")); // shown marked

    // Reads the stored settings and not the running window, as the next start of the program
    // would.
    const std::vector<MemoryEntry> kept = LoadMemoryEntries();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].kind, MemoryEntry::Kind::FxtPair);
    EXPECT_EQ(kept[1].kind, MemoryEntry::Kind::Tmx);
    EXPECT_EQ(kept[1].sourceLanguage, "en");
    EXPECT_EQ(kept[1].targetLanguage, "ru");

    // Removed in the dialog: gone from the settings too.
    OnNextModal<MemoryDialog>([](MemoryDialog *dialog) {
        auto *list = dialog->findChild<QListWidget *>("MemoryEntries");
        // The list shows one row more than the settings keep, so the TMX file is at index 2 and
        // the pair, which must survive, is at index 1.
        list->setCurrentRow(2);
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == "Remove")
                b->click();
        dialog->reject();
    });
    commands()->TranslationMemory1->trigger();
    ASSERT_EQ(LoadMemoryEntries().size(), 1u);
    EXPECT_EQ(LoadMemoryEntries()[0].kind, MemoryEntry::Kind::FxtPair);
}

TEST_F(UiMemory, TheChecksSettingsSwitchAKindOffAndAreRemembered)
{
    start();
    // Row A sets off both checks at once: its 26 characters stand against the 7 of "Open it", and
    // "dver" follows itself. Row B is the same in both files and adds to neither count.
    openFile("ru.fxt", "A Otkroj dver dver dver dver\r\nB Open the door\r\n");
    openSource("en.fxt", "A Open it\r\nB Open the door\r\n");
    EXPECT_TRUE(progress().contains("length 1")) << progress().toStdString();
    EXPECT_TRUE(progress().contains("repeated word 1")) << progress().toStdString();

    OnNextModal<CheckSettingsDialog>([](CheckSettingsDialog *dialog) {
        dialog->kindBox(CheckKind::Length)->setChecked(false);
        // The share is changed while its check is switched off, to show that the number is stored
        // all the same.
        dialog->lengthShare()->setValue(200);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    commands()->CheckSettings1->trigger();
    // The status text must follow the new settings without the document being opened again. The
    // repeated word still being counted shows that only the one kind went.
    EXPECT_FALSE(progress().contains("length")) << progress().toStdString();
    EXPECT_TRUE(progress().contains("repeated word 1")) << progress().toStdString();
    const CheckSettings kept = LoadCheckSettings();
    EXPECT_FALSE(kept.isOn(CheckKind::Length));
    EXPECT_TRUE(kept.isOn(CheckKind::RepeatedWord));
    EXPECT_EQ(kept.lengthShare, 200);

    // Cancelled: nothing changes.
    OnNextModal<CheckSettingsDialog>([](CheckSettingsDialog *dialog) {
        // The box is unticked before the dialog is rejected, so both the count in the status bar
        // and the stored setting would show a change that leaked out.
        dialog->kindBox(CheckKind::RepeatedWord)->setChecked(false);
        dialog->reject();
    });
    commands()->CheckSettings1->trigger();
    EXPECT_TRUE(progress().contains("repeated word 1")) << progress().toStdString();
    EXPECT_TRUE(LoadCheckSettings().isOn(CheckKind::RepeatedWord));
}
