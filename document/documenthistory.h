#pragma once

// The undo history of the open document: the steps Undo takes back and
// Redo makes again. A step is recorded once its change has been made (the
// row edits make each change and record it), and undo and redo call it
// back. A new kind of undoable change is a HistoryStep of its own.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillet::document {

// One undoable change, already made when it is recorded.
class HistoryStep
{
public:
    explicit HistoryStep(std::string text) : m_text(std::move(text)) {}
    virtual ~HistoryStep() = default;
    HistoryStep(const HistoryStep &) = delete;
    HistoryStep &operator=(const HistoryStep &) = delete;

    // The step's name in the Undo and Redo items ("Delete Row").
    const std::string &text() const { return m_text; }

    // Take the change back, and make it again.
    virtual void undo() = 0;
    virtual void redo() = 0;

    // Folds next, recorded right after this step, into this one. Returns
    // whether it did; next is then dropped.
    virtual bool mergeWith(const HistoryStep &next)
    {
        (void)next;
        return false;
    }
    // Returns whether the step changes nothing (typing back to where it
    // began): such a step is dropped.
    virtual bool isObsolete() const { return false; }

    // The cell to show once the step has been undone or redone.
    struct Cell
    {
        int row = -1;
        int column = 0;
    };
    virtual Cell shownCell() const = 0;

private:
    std::string m_text;
};

class DocumentHistory
{
public:
    DocumentHistory() = default;
    DocumentHistory(const DocumentHistory &) = delete;
    DocumentHistory &operator=(const DocumentHistory &) = delete;

    // Records step, whose change has been made: it becomes the step to
    // undo, and the steps that were left to redo are dropped. A step that
    // folds into the last one or changes nothing adds no step.
    void record(std::unique_ptr<HistoryStep> step);

    // Takes back the last step done, or makes the first step undone again;
    // nothing when there is none. What the step throws is passed on, the
    // history then as before.
    void undo();
    void redo();

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_steps.size(); }
    // The names of the steps undo and redo would take; empty when none.
    std::string undoText() const { return canUndo() ? m_steps[m_done - 1]->text() : std::string(); }
    std::string redoText() const { return canRedo() ? m_steps[m_done]->text() : std::string(); }
    // Returns the step undo would take back, nullptr when none.
    const HistoryStep *lastDone() const { return canUndo() ? m_steps[m_done - 1].get() : nullptr; }
    // Returns the number of steps kept, done or undone.
    int count() const { return static_cast<int>(m_steps.size()); }

    // Returns whether an undo or redo is being carried out.
    bool isReplaying() const { return m_replaying > 0; }

    // Forgets every step (a new or opened document).
    void clear();

    // While a group is open, the steps recorded go into one step named
    // text, recorded when the group closes (none when nothing was
    // recorded): undo takes its steps back in reverse order, redo makes
    // them again in order. A group opened inside one joins it. The group
    // closes when the object returned goes, also when an exception passes.
    class Group
    {
    public:
        ~Group();
        Group(const Group &) = delete;
        Group &operator=(const Group &) = delete;

    private:
        friend class DocumentHistory;
        explicit Group(DocumentHistory &history) : m_history(history) {}
        DocumentHistory &m_history;
    };
    [[nodiscard]] Group group(std::string text);

    // Returns the cell the last undo or redo showed, row -1 before any.
    int touchedRow() const { return m_touched.row; }
    int touchedColumn() const { return m_touched.column; }

    // Calls listener after every change of what undo and redo would do.
    void setListener(std::function<void()> listener) { m_listener = std::move(listener); }

private:
    class GroupStep;
    void replay(HistoryStep &step, bool forward);
    void closeGroup();
    void changed()
    {
        if (m_listener)
            m_listener();
    }

    std::vector<std::unique_ptr<HistoryStep>> m_steps;
    size_t m_done = 0; // m_steps[0 .. m_done) are done, the rest undone
    int m_replaying = 0;
    int m_grouping = 0; // groups open
    std::string m_groupText;
    std::vector<std::unique_ptr<HistoryStep>> m_grouped; // the open group's steps
    HistoryStep::Cell m_touched;
    std::function<void()> m_listener;
};

} // namespace quillet::document
