/*
 * Keeps done and undone steps in one list split at m_done, so undo and redo replay one step and
 * move the split. Recording cuts off the undone part, then merges, appends or drops the new step.
 * While a group is open, steps collect aside instead, and closing the outermost group records them
 * as one.
 */
#include "document/documenthistory.h"

namespace quillet::document {

// The steps of a group, taken as one.
class DocumentHistory::GroupStep : public HistoryStep
{
public:
    GroupStep(std::string text, std::vector<std::unique_ptr<HistoryStep>> steps)
        : HistoryStep(std::move(text))
        , m_steps(std::move(steps))
    {}

    void undo() override
    {
        for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step)
            (*step)->undo();
    }
    void redo() override
    {
        for (auto &step : m_steps)
            step->redo();
    }
    // There is a first step to ask, as closeGroup makes no step from an empty group.
    Cell shownCell() const override { return m_steps.front()->shownCell(); }

private:
    std::vector<std::unique_ptr<HistoryStep>> m_steps;
};

DocumentHistory::Group::~Group()
{
    m_history.closeGroup();
}

DocumentHistory::Group DocumentHistory::group(std::string text)
{
    if (m_grouping++ == 0) {
        m_groupText = std::move(text);
        m_grouped.clear();
    }
    return Group(*this);
}

void DocumentHistory::closeGroup()
{
    if (--m_grouping > 0 || m_grouped.empty())
        return;
    // m_grouping is 0 by now, so record files this step in the history rather than back in the
    // group.
    auto step = std::make_unique<GroupStep>(std::move(m_groupText), std::move(m_grouped));
    m_grouped.clear();
    record(std::move(step));
}

void DocumentHistory::record(std::unique_ptr<HistoryStep> step)
{
    if (m_grouping > 0) {
        if (!step->isObsolete())
            m_grouped.push_back(std::move(step));
        return;
    }
    m_steps.resize(m_done); // what was undone can no longer be redone
    if (m_done > 0 && m_steps.back()->mergeWith(*step)) {
        // A merge can cancel out: typing from a to b and back to a leaves nothing to undo, so the
        // merged step goes too.
        if (m_steps.back()->isObsolete()) {
            m_steps.pop_back();
            --m_done;
        }
    } else if (!step->isObsolete()) {
        m_steps.push_back(std::move(step));
        ++m_done;
    }
    changed();
}

void DocumentHistory::undo()
{
    if (!canUndo())
        return;
    // m_done moves only after the step returns, so one that throws is still the next to undo.
    replay(*m_steps[m_done - 1], false);
    --m_done;
    changed();
}

void DocumentHistory::redo()
{
    if (!canRedo())
        return;
    replay(*m_steps[m_done], true);
    ++m_done;
    changed();
}

void DocumentHistory::replay(HistoryStep &step, bool forward)
{
    ++m_replaying;
    try {
        forward ? step.redo() : step.undo();
    } catch (...) {
        --m_replaying;
        throw;
    }
    --m_replaying;
    m_touched = step.shownCell();
}

void DocumentHistory::clear()
{
    m_grouped.clear();
    m_steps.clear();
    m_done = 0;
    m_touched = {};
    changed();
}

} // namespace quillet::document
