#include "document/documenthistory.h"

#include <QUndoCommand>

namespace quillet::document {

// A step already carried out when it is pushed: its first redo does
// nothing. Every later undo and redo runs through the history's editor.
class HistoryCommand : public QUndoCommand
{
public:
    HistoryCommand(DocumentHistory &history, const QString &text)
        : QUndoCommand(text)
        , m_history(history)
    {}

    void undo() override { replay(false); }
    void redo() override
    {
        if (m_pushed) {
            m_pushed = false;
            return;
        }
        replay(true);
    }

protected:
    virtual void apply(DocumentEditor &editor, bool forward) = 0;
    void touch(int row, int column)
    {
        m_history.m_touchedRow = row;
        m_history.m_touchedColumn = column;
    }

private:
    void replay(bool forward)
    {
        ++m_history.m_replaying;
        try {
            apply(m_history.m_editor, forward);
        } catch (...) {
            --m_history.m_replaying;
            throw;
        }
        --m_history.m_replaying;
    }

    DocumentHistory &m_history;
    bool m_pushed = true;
};

namespace {

constexpr int kTypingId = 1;

class TypingCommand : public HistoryCommand
{
public:
    TypingCommand(DocumentHistory &history, int visit, int row, int column, std::string before,
                  std::string after, bool rowCreated)
        : HistoryCommand(history, QStringLiteral("Typing"))
        , m_visit(visit)
        , m_row(row)
        , m_column(column)
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_rowCreated(rowCreated)
    {
        setObsolete(m_before == m_after && !m_rowCreated);
    }

    int id() const override { return kTypingId; }

    bool mergeWith(const QUndoCommand *other) override
    {
        auto *next = static_cast<const TypingCommand *>(other);
        if (next->m_visit != m_visit || next->m_row != m_row || next->m_column != m_column
            || next->m_rowCreated)
            return false;
        m_after = next->m_after;
        setObsolete(m_before == m_after && !m_rowCreated);
        return true;
    }

protected:
    void apply(DocumentEditor &editor, bool forward) override
    {
        if (forward && m_rowCreated)
            editor.restoreRow(m_row, Row {});
        CellChanges cell;
        cell.add(m_row, m_column, forward ? m_after : m_before);
        editor.exchangeCells(cell, true);
        if (!forward && m_rowCreated)
            editor.dropRow(m_row);
        touch(m_row, m_column);
    }

private:
    int m_visit;
    int m_row;
    int m_column;
    std::string m_before;
    std::string m_after;
    bool m_rowCreated;
};

class RowCommand : public HistoryCommand
{
public:
    RowCommand(DocumentHistory &history, const QString &text, int row, Row contents, bool inserted)
        : HistoryCommand(history, text)
        , m_row(row)
        , m_contents(std::move(contents))
        , m_inserted(inserted)
    {}

protected:
    void apply(DocumentEditor &editor, bool forward) override
    {
        if (forward == m_inserted)
            editor.restoreRow(m_row, m_contents);
        else
            editor.dropRow(m_row);
        touch(m_row, kNameColumnOfRow);
    }

private:
    static constexpr int kNameColumnOfRow = 0;
    int m_row;
    Row m_contents;
    bool m_inserted;
};

class AppendCommand : public HistoryCommand
{
public:
    AppendCommand(DocumentHistory &history, const QString &text, int first, std::vector<Row> rows)
        : HistoryCommand(history, text)
        , m_first(first)
        , m_rows(std::move(rows))
    {}

protected:
    void apply(DocumentEditor &editor, bool forward) override
    {
        const int count = static_cast<int>(m_rows.size());
        if (forward) {
            for (int i = 0; i < count; ++i)
                editor.restoreRow(m_first + i, m_rows[static_cast<size_t>(i)]);
        } else {
            for (int i = count - 1; i >= 0; --i)
                editor.dropRow(m_first + i);
        }
        touch(m_first, 0);
    }

private:
    int m_first;
    std::vector<Row> m_rows;
};

class CellsCommand : public HistoryCommand
{
public:
    CellsCommand(DocumentHistory &history, const QString &text, CellChanges changes)
        : HistoryCommand(history, text)
        , m_changes(std::move(changes))
    {}

protected:
    void apply(DocumentEditor &editor, bool forward) override
    {
        // Undo runs backwards, redo forwards: each name is valid at its turn.
        editor.exchangeCells(m_changes, forward);
        touch(m_changes.row(0), m_changes.column(0));
    }

private:
    CellChanges m_changes;
};

} // namespace

DocumentHistory::DocumentHistory(DocumentEditor &editor)
    : m_editor(editor)
{}

void DocumentHistory::cellTyped(int row, int column, std::string before, std::string after, bool rowCreated)
{
    if (isReplaying())
        return;
    m_stack.push(new TypingCommand(*this, m_visit, row, column, std::move(before), std::move(after), rowCreated));
}

void DocumentHistory::rowInserted(int row, const QString &text)
{
    if (isReplaying())
        return;
    m_stack.push(new RowCommand(*this, text, row, Row {}, true));
}

void DocumentHistory::rowRemoved(int row, const Row &contents, const QString &text)
{
    if (isReplaying())
        return;
    m_stack.push(new RowCommand(*this, text, row, contents, false));
}

void DocumentHistory::rowsAppended(int first, std::vector<Row> rows, const QString &text)
{
    if (isReplaying() || rows.empty())
        return;
    m_stack.push(new AppendCommand(*this, text, first, std::move(rows)));
}

void DocumentHistory::cellsChanged(CellChanges changes, const QString &text)
{
    if (isReplaying() || changes.empty())
        return;
    m_stack.push(new CellsCommand(*this, text, std::move(changes)));
}

void DocumentHistory::clear()
{
    m_stack.clear();
    ++m_visit;
    m_touchedRow = -1;
    m_touchedColumn = 0;
}

} // namespace quillet::document
