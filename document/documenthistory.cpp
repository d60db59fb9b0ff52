#include "document/documenthistory.h"

namespace quillet::document {

void DocumentHistory::record(std::unique_ptr<HistoryStep> step)
{
    m_steps.resize(m_done); // what was undone can no longer be redone
    if (m_done > 0 && m_steps.back()->mergeWith(*step)) {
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
    m_steps.clear();
    m_done = 0;
    m_touched = {};
    changed();
}

} // namespace quillet::document
