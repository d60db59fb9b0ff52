// View > Cyrillic Look-alikes through the real window: Russian words are
// shown and edited in Cyrillic, and the saved bytes stay those of the map.

#include "tests/support/mainwindowfixture.h"

#include "document/documenttable.h"
#include "document/fxtfile.h"

#include <QMenu>

using namespace quillet::ui;

using UiLookAlikes = MainWindowFixture;

TEST_F(UiLookAlikes, AGroupOfItsOwnInTheViewMenu)
{
    start();
    QAction *item = window->findChild<QAction *>(QStringLiteral("CyrillicLookAlikes1"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Cyrillic Look-alikes");
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    const QList<QAction *> items = control<QMenu>("View1")->actions();
    ASSERT_GE(items.size(), 3); // other groups may follow
    EXPECT_EQ(items[0]->objectName(), "Preview1");
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2], item);
    // Spelling, a group of its own after it.
    QAction *spelling = window->findChild<QAction *>(QStringLiteral("CheckSpelling1"));
    const qsizetype at = items.indexOf(spelling);
    ASSERT_GT(at, 3);
    EXPECT_TRUE(items[at - 1]->isSeparator());
}

TEST_F(UiLookAlikes, ShowsRussianWordsInCyrillicAndSavesTheSameBytes)
{
    start();
    // The shipped map shows codes "P", "a", "o" as Latin letters and 0x7F as "Б".
    openFile("ru.fxt", "K Pa\x7Fo Hello\r\nL Ok\r\n");
    EXPECT_EQ(shown(0, ContentModel::TextColumn), QString::fromUtf8("PaБo Hello"));

    control<QAction>("CyrillicLookAlikes1")->trigger();
    EXPECT_EQ(shown(0, ContentModel::TextColumn), QString::fromUtf8("РаБо Hello"));
    EXPECT_EQ(shown(1, ContentModel::TextColumn), "Ok"); // no Cyrillic letter: kept
    EXPECT_EQ(doc().Modified(), 0);
    EXPECT_EQ(rows().row(0).text, "Pa\xC1o Hello"); // the row keeps its bytes

    // Typing there stores what the cell shows; it saves as the same codes.
    append(0, ContentModel::TextColumn, QStringLiteral("!"));
    EXPECT_EQ(rows().row(0).text, "\xD0\xE0\xC1\xEE Hello!");
    EXPECT_EQ(doc().Modified(), 1);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(doc().Modified(), 0);
    quillet::document::DocumentTable expected;
    expected.appendRow("K", "Pa\xC1o Hello!");
    expected.appendRow("L", "Ok");
    EXPECT_EQ(readFile("ru.fxt").toStdString(), quillet::document::FxtFileBytes(expected));

    // Off again: the table shows the rows as they are.
    control<QAction>("CyrillicLookAlikes1")->trigger();
    EXPECT_EQ(shown(1, ContentModel::TextColumn), "Ok");
    openFile("other.fxt", "K Pa\x7Fo\r\n");
    EXPECT_EQ(shown(0, ContentModel::TextColumn), QString::fromUtf8("PaБo"));
}
