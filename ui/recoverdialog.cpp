/*
 * Lists the journals left in a folder and lets the user recover or delete one. refresh() fills
 * m_left and the rows together; each row keeps its index into m_left, through which current()
 * finds the journal the buttons act on. Recovering is left to the receiver of recoverChosen(): the
 * dialog only closes and sends the path. Deleting happens here, after a question, and ends in a
 * new refresh().
 */
#include "ui/recoverdialog.h"

#include "ui/pathtext.h"
#include "ui/userprompts.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quillet::ui {

// Takes milliseconds since the start of 1970 in UTC and shows them in local time, to the minute.
QString JournalTimeText(int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

RecoverDialog::RecoverDialog(std::string folder, UserPrompts &prompts, QWidget *parent)
    : QDialog(parent)
    , m_folder(std::move(folder))
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("RecoverDialog"));
    setWindowTitle(QStringLiteral("Recover Unsaved Work"));
    setWindowModality(Qt::WindowModal);
    resize(560, 260);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Summary"));
    m_label->setWordWrap(true);
    Journals = new QTreeWidget(this);
    Journals->setObjectName(QStringLiteral("Journals"));
    Journals->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Last change"), QStringLiteral("Changes")});
    Journals->setRootIsDecorated(false);
    Journals->setUniformRowHeights(true);
    // Otherwise the last column would also take spare width, which is meant for the file names.
    Journals->header()->setStretchLastSection(false);
    Journals->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    Journals->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    Journals->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);

    auto *buttons = new QDialogButtonBox(this);
    RecoverButton = buttons->addButton(QStringLiteral("&Recover"), QDialogButtonBox::AcceptRole);
    RecoverButton->setObjectName(QStringLiteral("RecoverButton"));
    DeleteButton = buttons->addButton(QStringLiteral("&Delete"), QDialogButtonBox::DestructiveRole);
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    CloseButton = buttons->addButton(QDialogButtonBox::Close);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(Journals);
    layout->addWidget(buttons);

    // The buttons' work may show a box: it runs once the click is handled.
    connect(RecoverButton, &QPushButton::clicked, this, &RecoverDialog::RecoverButtonClick, Qt::QueuedConnection);
    connect(DeleteButton, &QPushButton::clicked, this, &RecoverDialog::DeleteButtonClick, Qt::QueuedConnection);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(Journals, &QTreeWidget::itemActivated, this, &RecoverDialog::RecoverButtonClick, Qt::QueuedConnection);
    connect(Journals, &QTreeWidget::currentItemChanged, this, &RecoverDialog::selectionChanged);
    // Comes last because it fills the label and the list and sets the state of all three buttons.
    refresh();
}

void RecoverDialog::refresh()
{
    // Replaces the journals that current() points into: a pointer taken before this call must not
    // be used after it.
    m_left = recovery::FindLeftJournals(m_folder);
    Journals->clear();
    for (size_t i = 0; i < m_left.size(); ++i) {
        const recovery::LeftJournal &left = m_left[i];
        auto *item = new QTreeWidgetItem(Journals);
        item->setText(0, PathText(recovery::DocumentNameOf(left)));
        if (left.readable()) {
            item->setText(1, JournalTimeText(left.lastChangeMs));
            item->setText(2, QString::number(left.changes));
            item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        } else {
            // The full path replaces the document name set above, the time stays empty, and the
            // reason is in the last column's tooltip.
            item->setText(0, PathText(left.path));
            item->setText(2, QStringLiteral("cannot be read"));
            item->setToolTip(2, PathText(left.fault));
        }
        item->setToolTip(0, PathText(left.path));
        // Ties row i to m_left[i]; current() reads the number back.
        item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
    }
    m_label->setText(m_left.empty() ? QStringLiteral("No unsaved work is left to recover.")
                                    : QStringLiteral("Unsaved work of sessions that did not close properly:"));
    if (!m_left.empty())
        Journals->setCurrentItem(Journals->topLevelItem(0));
    // Needed for an empty list: no row becomes current then, so no signal would set the buttons.
    selectionChanged();
}

const recovery::LeftJournal *RecoverDialog::current() const
{
    const QTreeWidgetItem *item = Journals->currentItem();
    if (!item)
        return nullptr;
    const size_t i = item->data(0, Qt::UserRole).toULongLong();
    // A row whose index is beyond the present list counts as no selection.
    return i < m_left.size() ? &m_left[i] : nullptr;
}

void RecoverDialog::selectionChanged()
{
    // A journal that cannot be read can still be deleted but not recovered, and Enter then falls
    // to Close. With no row selected, only Close stays enabled.
    const recovery::LeftJournal *left = current();
    RecoverButton->setEnabled(left && left->readable());
    DeleteButton->setEnabled(left != nullptr);
    (left && left->readable() ? RecoverButton : CloseButton)->setDefault(true);
}

void RecoverDialog::RecoverButtonClick()
{
    // Enter both activates the row and presses the default button: the
    // second comes when the dialog has closed.
    const recovery::LeftJournal *left = current();
    if (!isVisible() || !left || !left->readable())
        return;
    // Copied while left is valid, as handlers of accept() may change the list.
    const QByteArray path = QByteArray::fromStdString(left->path);
    // Hides the dialog before the signal goes out, so a second queued click finds it not visible
    // and returns.
    accept();
    emit recoverChosen(path);
}

void RecoverDialog::DeleteButtonClick()
{
    const recovery::LeftJournal *left = current();
    // The click is queued, so the dialog may have closed or the selection gone by the time it is
    // handled.
    if (!isVisible() || !left)
        return;
    // A journal that cannot be read has no time of last change to name, so the question gives its
    // path instead.
    const std::string question = left->readable()
                                     ? recovery::DeleteQuestion(*left, JournalTimeText(left->lastChangeMs).toStdString())
                                     : "Delete the recovery journal \"" + left->path + "\"?";
    // A copy, so that nothing after the question depends on the pointer into m_left.
    const std::string path = left->path;
    if (!m_prompts.askYesNo(this, PathText(question)))
        return;
    // An empty text means the journal was deleted; otherwise it is the message to show.
    const std::string failure = recovery::DeleteLeftJournal(path);
    if (!failure.empty())
        m_prompts.platformError(this, PathText(failure));
    // Runs after a failure as well, so the rows again match what the folder holds, with the first
    // one selected.
    refresh();
}

} // namespace quillet::ui
