/*
 * Ties one recovery journal to the main window. The constructor starts the journal on the
 * commands' document and has its writer report failures, which cross to the window's thread and
 * end as a status bar note. Both ways to a left session, the question after the start-up and the
 * dialog's list, end in recover(), which hands the path, the commands and the journal to
 * RecoverLeftJournal() and shows the notes it returns.
 */
#include "ui/recoverycommands.h"

#include "recovery/sessionrecovery.h"
#include "ui/pathtext.h"
#include "ui/recoverdialog.h"
#include "ui/userprompts.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>

namespace quillet::ui {

RecoveryCommands::RecoveryCommands(QMainWindow *window, document::DocumentCommands &commands, QMenu *fileMenu,
                                   QAction *fileBefore, QStatusBar *statusBar, UserPrompts &prompts)
    : QObject(window)
    , m_window(window)
    , m_commands(commands)
    , m_prompts(prompts)
    , m_journal(std::make_unique<recovery::RecoveryJournal>(commands.document(), recovery::JournalFolder()))
{
    RecoverUnsavedWork1 = new QAction(QStringLiteral("Recover Unsaved Work\u2026"), window);
    RecoverUnsavedWork1->setObjectName(QStringLiteral("RecoverUnsavedWork1"));
    fileMenu->insertSeparator(fileBefore)->setObjectName(QStringLiteral("N10"));
    fileMenu->insertAction(fileBefore, RecoverUnsavedWork1);
    connect(RecoverUnsavedWork1, &QAction::triggered, this, &RecoveryCommands::RecoverUnsavedWork1Click);

    m_note = new QLabel(statusBar);
    m_note->setObjectName(QStringLiteral("JournalNote"));
    m_note->setStyleSheet(QStringLiteral("color: #b00000"));
    m_note->hide();
    statusBar->addPermanentWidget(m_note);
    // Told on the writer's thread; shown on the window's.
    m_journal->writer().setFailureListener([this](const std::string &message) {
        // Widgets must not be touched from the writer's thread. The converted text travels by
        // value in the queued call, and Qt drops the call if this object is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, text = PathText(message)] { showFailure(text); }, Qt::QueuedConnection);
    });
}

RecoveryCommands::~RecoveryCommands()
{
    // The listener captures this, and the writer lives until m_journal is destroyed after this
    // body, so the listener is taken away first.
    m_journal->writer().setFailureListener({});
}

void RecoveryCommands::offerAtStartUp()
{
    if (!m_window->isVisible())
        return;
    std::vector<recovery::LeftJournal> left = recovery::FindLeftJournals(m_journal->folder());
    for (recovery::LeftJournal &journal : left) {
        if (journal.readable() || journal.reported)
            continue;
        // Marked after the message, so that the report is on record only once it was shown.
        m_prompts.platformError(m_window, PathText(recovery::UnreadableReport(journal)));
        recovery::MarkReported(journal);
    }
    // Only the front of the list is offered; with an unreadable journal there, nothing is asked.
    if (left.empty() || !left.front().readable())
        return;
    const recovery::LeftJournal &newest = left.front();
    const std::string question =
        recovery::RecoveryQuestion(newest, JournalTimeText(newest.lastChangeMs).toStdString());
    if (m_prompts.askYesNo(m_window, PathText(question)))
        recover(QByteArray::fromStdString(newest.path));
}

void RecoveryCommands::recover(const QByteArray &path)
{
    const recovery::RecoveryOutcome outcome = recovery::RecoverLeftJournal(path.toStdString(), m_commands, *m_journal);
    if (outcome.recovered)
        emit recovered();
    for (const std::string &note : outcome.notes)
        m_prompts.message(m_window, PathText(note));
}

void RecoveryCommands::RecoverUnsavedWork1Click()
{
    if (!m_dialog) {
        m_dialog = new RecoverDialog(m_journal->folder(), m_prompts, m_window);
        // Once the list has closed: the recovery may ask about unsaved work.
        connect(m_dialog, &RecoverDialog::recoverChosen, this, &RecoveryCommands::recover, Qt::QueuedConnection);
    } else {
        // The dialog is kept between uses, so its list is read again before it opens.
        m_dialog->refresh();
    }
    m_dialog->open();
}

void RecoveryCommands::showFailure(const QString &message)
{
    // An empty message hides the note.
    m_note->setVisible(!message.isEmpty());
    m_note->setText(QStringLiteral("Unsaved changes are not kept for recovery"));
    m_note->setToolTip(message);
}

} // namespace quillet::ui
