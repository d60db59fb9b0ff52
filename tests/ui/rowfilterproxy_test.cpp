// The filter's proxy over the table model: the shown rows follow rows
// inserted, removed and restored in the document, and every signal it sends
// is consistent (Qt's model tester watches it throughout).

#include "document/rowedits.h"
#include "ui/contentmodel.h"
#include "ui/rowfilterproxy.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillet::ui;

namespace {

QStringList g_testerFailures;

void collectTesterFailures(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QStringLiteral("FAIL")))
        g_testerFailures << message;
}

} // namespace

TEST(RowFilterProxy, FollowsTheDocumentAndKeepsItsSignalsConsistent)
{
    quillet::document::OpenDocument document;
    for (const char *name : {"R0", "R1", "R2", "R3", "R4"})
        document.table().appendRow(name, "text");
    quillet::document::RowEdits edits(document);
    ContentModel model(edits);
    RowFilterProxy proxy(&model);
    g_testerFailures.clear();
    QtMessageHandler previous = qInstallMessageHandler(collectTesterFailures);
    {
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Warning);
        using Rows = std::vector<int>;
        EXPECT_EQ(proxy.shownRows(), Rows({0, 1, 2, 3, 4}));

        proxy.setShownRows({0, 2, 4});
        EXPECT_EQ(proxy.index(1, 0).data().toString(), "R2");
        EXPECT_EQ(proxy.shownRow(3), -1);
        EXPECT_EQ(proxy.shownRowAtOrAfter(3), 2);

        model.insertEmptyRow(2); // before a shown row: the new row is shown in its place
        EXPECT_EQ(proxy.shownRows(), Rows({0, 2, 3, 5}));
        model.insertEmptyRow(2); // again, and one before a hidden row
        model.insertEmptyRow(2);
        EXPECT_EQ(proxy.shownRows(), Rows({0, 2, 3, 4, 5, 7}));

        // Removing a hidden row shifts the shown ones and sends no removal.
        QSignalSpy removed(&proxy, &QAbstractItemModel::rowsRemoved);
        model.removeDocumentRow(1); // R1, hidden
        EXPECT_EQ(removed.count(), 0);
        EXPECT_EQ(proxy.shownRows(), Rows({0, 1, 2, 3, 4, 6}));
        model.removeDocumentRow(2);
        EXPECT_EQ(removed.count(), 1);
        EXPECT_EQ(proxy.shownRows(), Rows({0, 1, 2, 3, 5}));
        EXPECT_EQ(proxy.index(3, 0).data().toString(), "R2");

        // A cell changed in a hidden row is not told of; in a shown one it is.
        QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
        const int hidden = 4; // R3
        ASSERT_EQ(proxy.shownRow(hidden), -1);
        model.storeCell(hidden, ContentModel::TextColumn, QStringLiteral("new"));
        EXPECT_EQ(changed.count(), 0);
        model.storeCell(5, ContentModel::TextColumn, QStringLiteral("new"));
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 4);

        proxy.showRow(hidden);
        EXPECT_EQ(proxy.shownRows(), Rows({0, 1, 2, 3, 4, 5}));
        proxy.setShownRows({5});
        model.appendEmptyRow(); // added rows are shown
        EXPECT_EQ(proxy.shownRows(), Rows({5, 6}));

        // A new document shows whole.
        edits.clear();
        EXPECT_EQ(proxy.rowCount(), model.rowCount());
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_testerFailures.isEmpty()) << g_testerFailures.join('\n').toStdString();
}
