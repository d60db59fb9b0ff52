#pragma once

// Who follows the changes of the open document: the views of its rows, and
// anything else that must keep step with it (a journal of the work). Every
// change the document makes is told here, whoever made it: an edit, an undo
// or a redo, New and Open replacing the rows, a save, the close. A change that moves
// rows comes in two parts, before and after, so that a view can prepare;
// the others are told once made.

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace quillet::document {

class CellChanges;
class StateChanges;

class DocumentObserver
{
public:
    virtual ~DocumentObserver() = default;

    // Rows first ... first + count - 1 are about to be inserted; the table
    // is still as it was.
    virtual void rowsAboutToBeInserted(int first, int count) { (void)first, (void)count; }
    // They have been inserted.
    virtual void rowsInserted(int first, int count) { (void)first, (void)count; }
    // Rows first ... first + count - 1 are about to be removed.
    virtual void rowsAboutToBeRemoved(int first, int count) { (void)first, (void)count; }
    // They have been removed.
    virtual void rowsRemoved(int first, int count) { (void)first, (void)count; }
    // The cells of changes changed where they stand; changes holds each
    // cell's bytes from before, and the table the new ones.
    virtual void cellsChanged(const CellChanges &changes) { (void)changes; }
    // The states of the names of changes changed (rowstates.h): each name
    // went from changes.before(i) to changes.after(i), which the document
    // now holds (an undo is told as the change back).
    virtual void rowStatesChanged(const StateChanges &changes) { (void)changes; }
    // Every row and its state is about to be replaced (New, Open, the
    // start-up's file), or rows are about to go in or out at many places at
    // once (Add Missing Entries, its undo and redo): a view shows every row
    // afresh.
    virtual void rowsAboutToBeReplaced() {}
    // Rows are about to go in (inserting) or out at the indices at, at many
    // places at once (Add Missing Entries, its undo and redo): told just
    // before rowsAboutToBeReplaced, which New and Open tell without it.
    // Inserted rows will stand at at, as DocumentTable::insertRows places
    // them; removed ones stand there now.
    virtual void rowsAboutToBePlaced(std::span<const int> at, bool inserting) { (void)at, (void)inserting; }
    // They have been, also when a read stopped part-way. changed: the
    // table held rows before or holds rows now (emptying an empty table is
    // no change).
    virtual void rowsReplaced(bool changed) { (void)changed; }
    // The rows were written to path (and their states beside it).
    virtual void documentSaved(const std::string &path) { (void)path; }
    // The document was closed: saved or given up at the close question.
    virtual void documentClosed() {}
    // Modified became modified (0 or 1).
    virtual void modifiedChanged(int modified) { (void)modified; }
    // What Undo and Redo would do changed.
    virtual void historyChanged() {}
};

// The observers of one document, told in the order they were added. An
// observer is not owned: it must be removed before it dies.
class DocumentObservers
{
public:
    void add(DocumentObserver &observer) { m_observers.push_back(&observer); }
    void remove(DocumentObserver &observer)
    {
        m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), &observer), m_observers.end());
    }

    // Calls tell(observer) for each observer; one added or removed meanwhile
    // is told from the next change on.
    template<typename Tell>
    void tell(Tell &&tell) const
    {
        const std::vector<DocumentObserver *> now = m_observers;
        for (DocumentObserver *observer : now)
            if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
                tell(*observer);
    }

private:
    std::vector<DocumentObserver *> m_observers;
};

} // namespace quillet::document
