#pragma once

// Recovery of unsaved work in the window: the journal of the open
// document's changes (recovery::RecoveryJournal keeps it on disk), the
// question after the start-up about a session that did not close properly,
// File > "Recover Unsaved Work..." with the sessions left, and a note in the
// status bar while changes cannot be kept.

#include "document/documentcommands.h"
#include "recovery/recoveryjournal.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QStatusBar;

namespace quillet::ui {

class RecoverDialog;
class UserPrompts;

class RecoveryCommands : public QObject
{
    Q_OBJECT
public:
    // Journals the document of commands in the user's state folder, adds
    // the File item before fileBefore (a group of its own) and the note to
    // statusBar. Its questions and reports go through prompts (which must
    // outlive it). Delete it before commands.
    RecoveryCommands(QMainWindow *window, document::DocumentCommands &commands, QMenu *fileMenu, QAction *fileBefore,
                     QStatusBar *statusBar, UserPrompts &prompts);
    ~RecoveryCommands() override;

    recovery::RecoveryJournal &journal() { return *m_journal; }
    // The list of File > "Recover Unsaved Work..."; nullptr until shown.
    RecoverDialog *dialog() const { return m_dialog; }

    QAction *RecoverUnsavedWork1 = nullptr;

public slots:
    // After the start-up, once the window is shown: reports each journal
    // that cannot be read, once, and asks whether to recover the newest
    // session left. Nothing while the window is closing.
    void offerAtStartUp();
    // Recovers the journal at path (the file system's bytes) into the
    // document, and tells what the user must know of it.
    void recover(const QByteArray &path);
    // Shows the list of the sessions left.
    void RecoverUnsavedWork1Click();

signals:
    // The document's rows were replaced by those of a session recovered.
    void recovered();

private:
    void showFailure(const QString &message);

    QMainWindow *m_window;
    document::DocumentCommands &m_commands;
    UserPrompts &m_prompts;
    QLabel *m_note = nullptr;
    RecoverDialog *m_dialog = nullptr;
    std::unique_ptr<recovery::RecoveryJournal> m_journal;
};

} // namespace quillet::ui
