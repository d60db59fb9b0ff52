// Translating against the original through the real window: the source
// text opened beside the document in a third column, the rows' marks and
// the progress in the status bar following the edits, the steps to the
// next untranslated or problem row, Add Missing Entries as one undo step, a
// source that fails to read, the source remembered per document, and the
// find bar's "Untranslated only" and "Problems only" filters.

#include "encoding/cp1251.h"
#include "encoding/gxt2rus.h"
#include "translation/translationcheck.h"
#include "tests/support/mainwindowfixture.h"
#include "ui/editcommands.h"
#include "ui/findbar.h"
#include "ui/sourcecolumn.h"
#include "ui/tokenmarks.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>

using namespace quillet::document;
using namespace quillet::translation;
using namespace quillet::ui;

class UiSourceText : public MainWindowFixture
{
protected:
    SourceColumn *source() const { return window->sourceColumn(); }
    QString progress() const
    {
        auto *label = control<QStatusBar>("sStatusBar1")->findChild<QLabel *>(QStringLiteral("SourceProgress"));
        return label && label->isVisible() ? label->text() : QString();
    }
    void openSource(const QString &name, const QByteArray &bytes)
    {
        writeFile(name, bytes);
        prompts.openNames.push_back(path(name));
        source()->OpenSourceText1->trigger();
        QApplication::processEvents();
    }
    void keys(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(key, mods);
        QApplication::processEvents();
    }
    QVariant tint(int row) const { return model()->index(row, 0).data(Qt::BackgroundRole); }
    QString tip(int row) const { return model()->index(row, 1).data(Qt::ToolTipRole).toString(); }

    const QByteArray kOriginal = "GREET Hello~n~world\r\nBYE Bye\r\nJUMP Press ~k~~PED_JUMPING~\r\nGONE Lost\r\n";
    const QByteArray kTranslation = "greet Privet~n~mir\r\nBYE Bye\r\nJUMP Zhmi\r\nNEWONE Novoe\r\n";
};

TEST_F(UiSourceText, ShowsTheSourceBesideTheRowsMarksThemAndCountsTheProgress)
{
    start();
    openFile("ru.fxt", kTranslation);
    ASSERT_EQ(model()->columnCount(), 2);
    EXPECT_EQ(progress(), "");
    const QByteArray savedWithout = [&] {
        window->ToolButton6Click();
        return readFile("ru.fxt");
    }();

    openSource("en.fxt", kOriginal);
    ASSERT_EQ(model()->columnCount(), 3);
    EXPECT_EQ(model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Source");
    EXPECT_EQ(shown(0, 2), "Hello~n~world"); // matched case-blind to "greet"
    EXPECT_EQ(shown(3, 2), "");              // NEWONE: not in the source
    EXPECT_FALSE(model()->flags(model()->index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_EQ(progress(), "translated 2 of 4 \u00B7 problems 2");

    EXPECT_FALSE(tint(0).isValid());
    EXPECT_TRUE(tint(1).isValid());
    EXPECT_EQ(tip(1), "untranslated: the text is the source text");
    EXPECT_EQ(tip(2), "\"~k~~PED_JUMPING~\" missing: 1 in the source, 0 here");
    EXPECT_EQ(tip(3), "\"NEWONE\" is not in the source text");
    // Resting the pointer on the row shows the same as its hint.
    QTest::mouseMove(table()->viewport(), table()->visualRect(model()->index(2, 1)).center());
    EXPECT_EQ(table()->toolTip(), "\"~k~~PED_JUMPING~\" missing: 1 in the source, 0 here");

    // The count follows the typing, and so does the mark.
    append(1, 1, "e"); // (within the length a translation may take)
    EXPECT_EQ(progress(), "translated 3 of 4 \u00B7 problems 2");
    EXPECT_FALSE(tint(1).isValid());
    // (Set as a cell edit: a typed "~" would open the token list.)
    ASSERT_EQ(model()->storeCell(2, 1, "Zhmi ~k~~PED_JUMPING~"), ContentModel::Store::Stored);
    EXPECT_EQ(progress(), "translated 3 of 4 \u00B7 problems 1");
    EXPECT_EQ(tip(2), "");

    // Save writes what it writes without a source; the source stays as it was.
    window->ToolButton6Click();
    EXPECT_EQ(readFile("en.fxt"), kOriginal);
    QByteArray expected = savedWithout;
    expected.replace("BYE Bye\r\n", "BYE Byee\r\n");
    expected.replace("JUMP Zhmi\r\n", "JUMP Zhmi ~k~~PED_JUMPING~\r\n");
    EXPECT_EQ(readFile("ru.fxt"), expected);

    source()->CloseSourceText1->trigger();
    EXPECT_EQ(model()->columnCount(), 2);
    EXPECT_EQ(progress(), "");
    EXPECT_FALSE(tint(3).isValid());
    EXPECT_TRUE(prompts.reports().isEmpty()) << prompts.log().join('\n').toStdString();
}

// The Source column marks its tokens as the Text column does, and a text
// cut at the cell's edge shows whole while the pointer rests on it.
TEST_F(UiSourceText, TheSourceColumnMarksTokensAndShowsACutTextWhole)
{
    start();
    openFile("ru.fxt", "A1 x\r\nA2 y\r\n");
    QByteArray longText = "~r~Wasted!~s~";
    while (longText.size() < 400)
        longText += " You lost it all.";
    openSource("en.fxt", "A1 " + longText + "\r\nA2 Short\r\n");
    EXPECT_EQ(table()->itemDelegateForColumn(ContentModel::SourceColumn),
              table()->itemDelegateForColumn(ContentModel::TextColumn));
    const QRect cut = table()->visualRect(model()->index(0, ContentModel::SourceColumn));
    // The chip of "~r~" in its colour, at the start of the cell.
    const QImage shot = table()->viewport()->grab().toImage();
    bool chip = false;
    for (int x = cut.left(); x < cut.left() + 20 && !chip; ++x)
        for (int y = cut.top(); y < cut.bottom() && !chip; ++y)
            chip = shot.pixelColor(x, y) == quillet::ui::GameTextColour(quillet::text::TextColour::Red);
    EXPECT_TRUE(chip);

    auto hintAt = [&](QPoint at) {
        QTest::mouseMove(table()->viewport(), at);
        return table()->toolTip();
    };
    EXPECT_EQ(hintAt(cut.center()), QString::fromLatin1(longText));
    EXPECT_EQ(hintAt(cut.topLeft() + QPoint(8, cut.height() / 2)), "~r~:- red text");
    const QRect whole = table()->visualRect(model()->index(1, ContentModel::SourceColumn));
    EXPECT_EQ(hintAt(whole.center()), "");
}

TEST_F(UiSourceText, TheOnlyRowOfADocumentIsCountedAsItComesAndGoes)
{
    const QString none = "translated 0 of 4 \u00B7 problems 0";
    const QString one = "translated 1 of 4 \u00B7 problems 0";
    start();
    openSource("en.fxt", kOriginal);
    ASSERT_EQ(progress(), none);

    // The placeholder row becomes the document's row as the name is typed.
    typeIntoCell(0, 0, "BYE");
    ASSERT_EQ(model()->documentRowCount(), 1);
    EXPECT_EQ(tip(0), "untranslated: the text is empty");
    typeIntoCell(0, 1, "Poka");
    EXPECT_EQ(progress(), one);
    EXPECT_EQ(tip(0), "");

    // Delete row empties the document; its undo brings the row back into
    // the placeholder, and the redo takes the only row away again.
    window->ToolButton10Click();
    ASSERT_EQ(model()->documentRowCount(), 0);
    EXPECT_EQ(progress(), none);
    keys(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(model()->documentRowCount(), 1);
    EXPECT_EQ(progress(), one);
    keys(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(model()->documentRowCount(), 0);
    EXPECT_EQ(progress(), none);
    EXPECT_TRUE(prompts.reports().isEmpty()) << prompts.log().join('\n').toStdString();
}

TEST_F(UiSourceText, TypingInTheSourceColumnGoesToTheNextRowItsTextStartsWith)
{
    start();
    openFile("ru.fxt", "A x\r\nB x\r\nC x\r\nD x\r\nE x\r\nF x\r\nG x\r\n");
    // The source in game codes, as the font map writes these texts.
    const QStringList texts {"Apple", "banana", "\u0401\u043B\u043A\u0430", "\u0451\u0436", "apricot",
                             "\u0411\u044B\u043A", ""};
    QByteArray source;
    for (int i = 0; i < texts.size(); ++i)
        source += QByteArray(1, char('A' + i)) + ' '
                + QByteArray::fromStdString(GXT2Rus::DisplayToGame(*quillet::encoding::ToCp1251(texts[i]))) + "\r\n";
    openSource("en.fxt", source);
    ASSERT_EQ(shown(5, 2), texts[5]);

    // The column's own search gives what the item model's generic one
    // gives, reading every cell's text.
    const QStringList prefixes {"a", "A", "ap", "AP", "Apple", "b", "B", "\u0451", "\u0401", "\u0431\u044B",
                                "\u0411", "x", "applesauce", "\u212A", "\u00B5"};
    for (const QString &prefix : prefixes)
        for (Qt::MatchFlags flags : {Qt::MatchFlags(Qt::MatchStartsWith), Qt::MatchStartsWith | Qt::MatchWrap,
                                     Qt::MatchStartsWith | Qt::MatchWrap | Qt::MatchCaseSensitive})
            for (int from : {0, 2, 6})
                for (int hits : {1, -1}) {
                    const QModelIndex start = model()->index(from, ContentModel::SourceColumn);
                    EXPECT_EQ(model()->match(start, Qt::DisplayRole, prefix, hits, flags),
                              model()->QAbstractTableModel::match(start, Qt::DisplayRole, prefix, hits, flags))
                        << prefix.toStdString() << " from " << from << " flags " << flags.toInt();
                }

    // Typed there, a letter goes to the next row whose source begins with it.
    table()->goToCell(1, ContentModel::SourceColumn);
    table()->setFocus();
    type(QApplication::focusWidget(), "a");
    EXPECT_EQ(table()->currentRow(), 4); // "apricot", after the current row
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    type(QApplication::focusWidget(), QStringLiteral("\u0451"));
    EXPECT_EQ(table()->currentRow(), 2); // wrapped round to the first of the two
    EXPECT_EQ(table()->currentIndex().column(), ContentModel::SourceColumn);
    EXPECT_EQ(doc().Modified(), 0);
}

TEST_F(UiSourceText, ASourceThatFailsToReadIsReportedAndChangesNothing)
{
    start();
    openFile("ru.fxt", kTranslation);
    openSource("en.fxt", kOriginal);
    ASSERT_EQ(progress(), "translated 2 of 4 \u00B7 problems 2");

    openSource("dup.fxt", "GREET Hello\r\ngreet Again\r\n");
    EXPECT_EQ(prompts.texts("platformError"),
              QStringList {"A key with the name of \"greet\" already exists."});
    EXPECT_EQ(model()->columnCount(), 3);
    EXPECT_EQ(shown(0, 2), "Hello~n~world"); // still the first source
    EXPECT_EQ(progress(), "translated 2 of 4 \u00B7 problems 2");
    EXPECT_EQ(doc().Modified(), 0);
    EXPECT_EQ(rows().rowCount(), 4);

    // Without a source open, a missing file leaves the two columns.
    source()->CloseSourceText1->trigger();
    prompts.openNames.push_back(path("missing.fxt"));
    source()->OpenSourceText1->trigger();
    QApplication::processEvents();
    EXPECT_EQ(prompts.count("platformError"), 2);
    EXPECT_TRUE(prompts.texts("platformError").at(1).startsWith("Cannot open file"));
    EXPECT_EQ(model()->columnCount(), 2);
}

TEST_F(UiSourceText, KeysStepToTheNextUntranslatedAndProblemRowsBothWays)
{
    start();
    openFile("ru.fxt", kTranslation + "LONGNAME1 x\r\n");
    // Without a source only the long name is a problem.
    cell(0, 1);
    keys(Qt::Key_F8);
    EXPECT_EQ(table()->currentRow(), 4);

    openSource("en.fxt", kOriginal);
    cell(0, 1);
    keys(Qt::Key_F8);
    EXPECT_EQ(table()->currentRow(), 2);
    keys(Qt::Key_F8);
    EXPECT_EQ(table()->currentRow(), 3);
    keys(Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(table()->currentRow(), 2);
    EXPECT_EQ(table()->currentIndex().column(), 1);
    keys(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(table()->currentRow(), 1);
    keys(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(table()->currentRow(), 1); // the only one
    keys(Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(table()->currentRow(), 1);
}

// The steps land in the row's text, ready for typing, also right after the
// source was opened through its dialog (which takes the focus away and
// closes the cell editor under it).
TEST_F(UiSourceText, TheStepsLandInTheTextReadyToType)
{
    start();
    openFile("ru.fxt", kTranslation);
    cell(0, 1);
    openSource("en.fxt", kOriginal);
    keys(Qt::Key_U, Qt::ControlModifier);
    ASSERT_EQ(table()->currentRow(), 1);
    ASSERT_NE(table()->cellEditor(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), table()->cellEditor());
    type(QApplication::focusWidget(), "Z");
    EXPECT_NE(rows().row(1).text.find('Z'), std::string::npos) << rows().row(1).text;

    // From the find field too.
    press(Qt::Key_F, Qt::ControlModifier);
    keys(Qt::Key_F8);
    EXPECT_EQ(table()->currentRow(), 2);
    EXPECT_EQ(QApplication::focusWidget(), table()->cellEditor());
    EXPECT_EQ(rows().row(2).name, "JUMP");
}

// Each missing entry goes after the one before it in the source, all of
// them one undo step.
TEST_F(UiSourceText, AddMissingEntriesPlacesEachAfterItsPredecessorAsOneUndoStep)
{
    start();
    openFile("ru.fxt", "greet Privet~n~mir\r\nJUMP Zhmi\r\nNEWONE Novoe\r\n"); // lacks BYE and GONE
    openSource("en.fxt", kOriginal);
    ASSERT_EQ(doc().Modified(), 0);
    auto names = [this] {
        QStringList n;
        for (int r = 0; r < rows().rowCount(); ++r)
            n << decoded(rows().row(r).name);
        return n.join(' ').toStdString();
    };

    source()->AddMissingEntries1->trigger();
    QApplication::processEvents();
    EXPECT_EQ(names(), "greet BYE JUMP GONE NEWONE");
    EXPECT_EQ(rows().row(1), (Row {"BYE", "Bye"}));
    EXPECT_EQ(rows().row(3), (Row {"GONE", "Lost"}));
    EXPECT_EQ(doc().Modified(), 1);
    EXPECT_EQ(table()->currentRow(), 1);
    EXPECT_EQ(table()->currentIndex().column(), 1);
    EXPECT_EQ(progress(), "translated 2 of 4 \u00B7 problems 2"); // BYE and GONE still hold the source's text
    EXPECT_EQ(tip(3), "untranslated: the text is the source text");
    EXPECT_EQ(control<QAction>("Undo1")->text(), "Undo Add Missing Entries");

    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(names(), "greet JUMP NEWONE");
    EXPECT_EQ(progress(), "translated 2 of 4 \u00B7 problems 2");
    keys(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(names(), "greet BYE JUMP GONE NEWONE");
    EXPECT_EQ(tip(3), "untranslated: the text is the source text");
    // Nothing left to add: a beep and no step.
    source()->AddMissingEntries1->trigger();
    EXPECT_EQ(rows().rowCount(), 5);
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(names(), "greet JUMP NEWONE");
}

TEST_F(UiSourceText, TheLastSourceOfADocumentIsRememberedInAFileOfItsOwn)
{
    start();
    openFile("ru.fxt", kTranslation);
    openSource("en.fxt", kOriginal);
    const QByteArray pair = "Document=" + path("ru.fxt").toUtf8() + "\r\nSource=" + path("en.fxt").toUtf8() + "\r\n";
    EXPECT_EQ(readFile("SOURCES.ini"), pair);
    EXPECT_EQ(readFile("QUILLET.ini"), "FilePass=" + path("ru.fxt").toUtf8() + "\r\n");

    // Another document has none; opening ru.fxt again opens its source too.
    source()->CloseSourceText1->trigger();
    EXPECT_EQ(readFile("SOURCES.ini"), "");
    openSource("en.fxt", kOriginal);
    source()->CloseSourceText1->trigger();
    openSource("en.fxt", kOriginal);
    openFile("other.fxt", "A1 x\r\n");
    EXPECT_EQ(model()->columnCount(), 3); // the open source stays
    source()->closeSource();
    openFile("ru.fxt", kTranslation);
    QApplication::processEvents();
    EXPECT_EQ(model()->columnCount(), 3);
    EXPECT_EQ(source()->states().sourcePath(), stdPath("en.fxt"));
    EXPECT_EQ(progress(), "translated 2 of 4 \u00B7 problems 2");
    EXPECT_TRUE(prompts.reports().isEmpty()) << prompts.log().join('\n').toStdString();
}

// The find bar's source filters: the shown rows are exactly those the
// status bar counts as untranslated or as problems.
class UiSourceFilters : public UiSourceText
{
protected:
    FindBar *bar() const { return window->findChild<FindBar *>(QStringLiteral("FindBar")); }
    QCheckBox *box(const char *name) const { return bar()->findChild<QCheckBox *>(QString::fromLatin1(name)); }
    QCheckBox *untranslatedOnly() const { return box("untranslatedOnly"); }
    QCheckBox *problemsOnly() const { return box("problemsOnly"); }
    QLineEdit *findText() const { return bar()->findChild<QLineEdit *>(QStringLiteral("findText")); }
    void click(QCheckBox *b)
    {
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
    QStringList shownNames() const
    {
        QStringList names;
        QAbstractItemModel *shownRows = table()->model();
        for (int r = 0; r < shownRows->rowCount(); ++r)
            names << shownRows->index(r, 0).data().toString();
        return names;
    }
    // Returns the names of the document rows whose states meet mask.
    QStringList namesWith(uint8_t mask) const
    {
        QStringList names;
        for (int r = 0; r < rows().rowCount(); ++r)
            if (source()->states().flags(r) & mask)
                names << decoded(rows().row(r).name);
        return names;
    }
    void openBoth()
    {
        start();
        openFile("ru.fxt", kDocument);
        press(Qt::Key_F, Qt::ControlModifier);
        QApplication::processEvents();
        ASSERT_TRUE(bar()->isVisible());
        ASSERT_NE(untranslatedOnly(), nullptr);
        ASSERT_NE(problemsOnly(), nullptr);
        EXPECT_FALSE(untranslatedOnly()->isVisible());
        EXPECT_FALSE(problemsOnly()->isVisible());
        openSource("en.fxt", kSource);
        ASSERT_TRUE(untranslatedOnly()->isVisible() && untranslatedOnly()->isEnabled());
        ASSERT_TRUE(problemsOnly()->isVisible() && problemsOnly()->isEnabled());
        ASSERT_EQ(progress(), "translated 3 of 6 \u00B7 problems 3");
    }

    // BYE is untranslated, JUMP misses a token, NEWONE is not in the source,
    // LONGNAME2 is both too long a name and the source's text.
    const QByteArray kSource = kOriginal + "LONGNAME2 Same\r\nOK Done\r\n";
    const QByteArray kDocument = kTranslation + "LONGNAME2 Same\r\nOK Gotovo\r\n";
    const QStringList kAll {"greet", "BYE", "JUMP", "NEWONE", "LONGNAME2", "OK"};
};

// Tab goes through the bar in the order it shows, the source toggles a few
// Tabs from the find field; their keys, named in their tips, toggle them
// from where the focus is and leave it there.
TEST_F(UiSourceFilters, TabFollowsTheBarAndTheTogglesHaveKeys)
{
    openBoth();
    press(Qt::Key_H, Qt::ControlModifier); // Replace: every line of the bar
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), findText());
    QStringList tabbed;
    for (int i = 0; i < 18; ++i) {
        press(Qt::Key_Tab);
        tabbed << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(tabbed.join(' ').toStdString(),
              "checkFilter findPrevious findNext findClose untranslatedOnly problemsOnly needsReviewOnly reviewedOnly findScope "
              "matchCase wholeWords "
              "regularExpression exactLetters filterRows replaceText replaceOne replaceAll replaceNames");
    // And back.
    press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "replaceAll");

    EXPECT_TRUE(untranslatedOnly()->toolTip().endsWith("(Alt+U)")) << untranslatedOnly()->toolTip().toStdString();
    EXPECT_TRUE(problemsOnly()->toolTip().endsWith("(Alt+P)")) << problemsOnly()->toolTip().toStdString();
    findText()->setFocus();
    press(Qt::Key_U, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(untranslatedOnly()->isChecked());
    EXPECT_EQ(shownNames(), namesWith(Untranslated));
    EXPECT_EQ(QApplication::focusWidget(), findText());
    press(Qt::Key_U, Qt::AltModifier);
    press(Qt::Key_P, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_FALSE(untranslatedOnly()->isChecked());
    EXPECT_TRUE(problemsOnly()->isChecked());
    EXPECT_EQ(shownNames(), namesWith(kProblemFlags));
    EXPECT_TRUE(findText()->text().isEmpty()); // nothing typed

    // Without a source the toggles do not show, and their keys do nothing.
    press(Qt::Key_P, Qt::AltModifier);
    source()->closeSource();
    QApplication::processEvents();
    findText()->setFocus();
    press(Qt::Key_U, Qt::AltModifier);
    EXPECT_FALSE(untranslatedOnly()->isChecked());
}

TEST_F(UiSourceFilters, ShowTheUntranslatedAndProblemRowsAndEditThemInPlace)
{
    openBoth();
    ASSERT_FALSE(bar()->filterOn());

    click(untranslatedOnly());
    EXPECT_TRUE(bar()->filterOn()); // turned on by the toggle
    EXPECT_EQ(shownNames(), QStringList({"BYE", "LONGNAME2"}));
    EXPECT_EQ(shownNames(), namesWith(Untranslated));

    // Typing into the first shown row changes document row 1 only; the row
    // stays shown until the filter is applied again.
    const std::vector<Row> before = [&] {
        std::vector<Row> all;
        for (int r = 0; r < rows().rowCount(); ++r)
            all.push_back({std::string(rows().row(r).name), std::string(rows().row(r).text)});
        return all;
    }();
    QLineEdit *editor = cell(table()->documentRow(0), 1);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(table()->currentRow(), 1);
    editor->selectAll();
    type(editor, "Poka");
    QApplication::processEvents();
    EXPECT_EQ(shown(1, 1), "Poka");
    for (int r = 0; r < rows().rowCount(); ++r) {
        if (r != 1) {
            EXPECT_EQ(rows().row(r), before[static_cast<size_t>(r)]) << "row " << r;
        }
    }
    EXPECT_EQ(progress(), "translated 4 of 6 \u00B7 problems 3");
    EXPECT_EQ(shownNames(), QStringList({"BYE", "LONGNAME2"}));

    // Both toggles: rows that are both; then problems alone.
    click(problemsOnly());
    EXPECT_EQ(shownNames(), QStringList({"LONGNAME2"}));
    click(untranslatedOnly());
    EXPECT_EQ(shownNames(), QStringList({"JUMP", "NEWONE", "LONGNAME2"}));
    EXPECT_EQ(shownNames(), namesWith(kProblemFlags));
    EXPECT_EQ(shownNames().size(), source()->states().counts().problems);

    // The find field narrows them further; emptied, all problems again.
    findText()->setFocus();
    type(findText(), "JUMP");
    QApplication::processEvents();
    EXPECT_EQ(shownNames(), QStringList({"JUMP"}));
    findText()->clear();
    QApplication::processEvents();
    EXPECT_EQ(shownNames(), QStringList({"JUMP", "NEWONE", "LONGNAME2"}));

    // Closing the source takes the toggles away and shows every row.
    source()->CloseSourceText1->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(untranslatedOnly()->isVisible());
    EXPECT_FALSE(problemsOnly()->isVisible());
    EXPECT_FALSE(problemsOnly()->isChecked());
    EXPECT_FALSE(bar()->filterOn());
    EXPECT_EQ(table()->model(), model());
    EXPECT_EQ(shownNames(), kAll);

    // The last toggle off turns off the filter it turned on.
    openSource("en.fxt", kSource);
    click(problemsOnly());
    EXPECT_TRUE(bar()->filterOn());
    click(problemsOnly());
    EXPECT_FALSE(bar()->filterOn());
    EXPECT_EQ(shownNames(), kAll);
    EXPECT_TRUE(prompts.reports().isEmpty()) << prompts.log().join('\n').toStdString();
}

TEST_F(UiSourceFilters, KeepAFilterTurnedOnByHandAndFollowANewDocument)
{
    openBoth();
    bar()->setFilterOn(true);
    findText()->setFocus();
    type(findText(), "N");
    QApplication::processEvents();
    const QStringList withN = shownNames();
    ASSERT_TRUE(withN.contains("NEWONE") && withN.contains("LONGNAME2") && !withN.contains("BYE")) << withN.join(' ').toStdString();

    click(problemsOnly());
    EXPECT_EQ(shownNames(), QStringList({"NEWONE", "LONGNAME2"}));
    click(problemsOnly());
    EXPECT_TRUE(bar()->filterOn()); // it was on before the toggle
    EXPECT_EQ(shownNames(), withN);

    // Closing the source leaves the rows the find field chooses.
    click(problemsOnly());
    source()->CloseSourceText1->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(bar()->filterOn());
    EXPECT_EQ(shownNames(), withN);

    // A new document keeps the open source and is filtered once it is read.
    openSource("en.fxt", kSource);
    findText()->clear();
    click(untranslatedOnly());
    EXPECT_EQ(shownNames(), QStringList({"BYE", "LONGNAME2"}));
    openFile("other.fxt", "BYE Bye\r\nOK Gotovo\r\nGONE Lost\r\n");
    QApplication::processEvents();
    ASSERT_EQ(model()->columnCount(), 3);
    EXPECT_EQ(shownNames(), QStringList({"BYE", "GONE"}));

    // The Filter toggle turned off by hand takes the source toggles along.
    bar()->setFilterOn(false);
    EXPECT_FALSE(untranslatedOnly()->isChecked());
    EXPECT_EQ(shownNames(), QStringList({"BYE", "OK", "GONE"}));
}

// The source toggles take a line of the bar's own, shown only while a
// source is open: opening the bar with a source open leaves the window at
// the size the user gave it.
TEST_F(UiSourceFilters, LeaveTheWindowItsWidth)
{
    start();
    openFile("ru.fxt", kDocument);
    const QSize before = window->size();
    press(Qt::Key_F, Qt::ControlModifier);
    QApplication::processEvents();
    const int heightWithoutSource = bar()->sizeHint().height();

    openSource("en.fxt", kSource);
    ASSERT_TRUE(untranslatedOnly()->isVisible() && problemsOnly()->isVisible());
    EXPECT_EQ(window->size().width(), before.width());
    EXPECT_LE(bar()->minimumSizeHint().width(), before.width());
    EXPECT_GT(bar()->sizeHint().height(), heightWithoutSource);

    // Go to name shows none of the options.
    press(Qt::Key_G, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_FALSE(untranslatedOnly()->isVisible());
    EXPECT_FALSE(bar()->findChild<QCheckBox *>(QStringLiteral("matchCase"))->isVisible());

    // Without the source the bar is as it was.
    press(Qt::Key_F, Qt::ControlModifier);
    source()->closeSource();
    QApplication::processEvents();
    EXPECT_EQ(bar()->sizeHint().height(), heightWithoutSource);
}
