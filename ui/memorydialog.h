#pragma once

// File > "Translation Memory...": lists what the memory holds (the open
// document's source text and each entry, with its units or why it cannot
// be read), adds FXT pairs and TMX files (a pair of the file's languages
// chosen) and removes entries. Changes apply at once and are kept.

#include <QDialog>

class QListWidget;
class QPushButton;

namespace quillet::ui {

class MemoryService;
class UserPrompts;

class MemoryDialog : public QDialog
{
    Q_OBJECT
public:
    MemoryDialog(MemoryService *memory, UserPrompts &prompts, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    QPushButton *addPairButton() const { return m_addPair; }
    QPushButton *addTmxButton() const { return m_addTmx; }
    QPushButton *removeButton() const { return m_remove; }

    // Asks for the two files of an FXT pair and adds it.
    void addPair();
    // Asks for a TMX file and the pair of its languages, and adds it.
    void addTmx();
    // Removes the selected entry.
    void removeSelected();

private:
    void showEntries();

    MemoryService *m_memory;
    UserPrompts &m_prompts;
    QListWidget *m_list;
    QPushButton *m_addPair, *m_addTmx, *m_remove;
};

} // namespace quillet::ui
