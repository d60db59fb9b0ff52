#pragma once

// File > "Recover Unsaved Work...": the sessions that did not close
// properly and left unsaved changes, each with its file, the time of its
// last change and the number of changes, to recover or delete.

#include "recovery/sessionrecovery.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace quillet::ui {

class UserPrompts;

// Returns when a change was made (milliseconds since 1970, UTC) as the
// recovery's texts show it, in local time: "2026-12-22 14:05".
QString JournalTimeText(int64_t ms);

class RecoverDialog : public QDialog
{
    Q_OBJECT
public:
    // Lists the journals left in folder; its questions and reports go
    // through prompts (which must outlive it).
    RecoverDialog(std::string folder, UserPrompts &prompts, QWidget *parent);

    // Lists the journals left again.
    void refresh();

signals:
    // The user chose to recover the journal at path (the file system's
    // bytes); the dialog has closed.
    void recoverChosen(const QByteArray &path);

private slots:
    void RecoverButtonClick();
    void DeleteButtonClick();
    void selectionChanged();

private:
    // Returns the journal of the current row; nullptr when none.
    const recovery::LeftJournal *current() const;

    const std::string m_folder;
    std::vector<recovery::LeftJournal> m_left;
    UserPrompts &m_prompts;
    QLabel *m_label = nullptr;
    QTreeWidget *Journals = nullptr;
    QPushButton *RecoverButton = nullptr;
    QPushButton *DeleteButton = nullptr;
    QPushButton *CloseButton = nullptr;
};

} // namespace quillet::ui
