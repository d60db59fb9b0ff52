/*
 * Carries out edits of rows, cells and states so that observers can follow them and undo can take
 * them back. An undoable edit changes the document through a helper such as insertRows or
 * exchangeCells, which marks it modified and tells the observers, and then gives record a step
 * with what is needed to go both ways. Steps replay through those same helpers, so observers hear
 * of an undo as they hear of an edit. Replacing the whole contents clears the history instead, and
 * noteStates changes states without a step.
 */
#include "document/rowedits.h"

#include "encoding/cp1251.h"

#include <unordered_set>

namespace quillet::document {

namespace {

constexpr int kNameColumn = 0;
constexpr int kTextColumn = 1;

// Returns how many of rows, from the first, the table takes in order after
// its own; check receives the refusal of the next one.
size_t acceptedRows(const DocumentTable &table, std::span<const Row> rows, NameCheck &check)
{
    std::unordered_set<std::string> before; // the upper-cased names of the rows taken
    check = NameCheck::Accepted;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string &name = rows[i].name;
        // Rows without a name skip both checks, so a batch may hold several of them.
        if (name.empty())
            continue;
        check = table.checkName(name);
        // The table knows only its own rows, so repeats within the batch are caught here, whatever
        // their case: for "A", "B", "a" on an empty table the result is 2 with Duplicate. A single
        // row has nothing to clash with and skips the set.
        if (check == NameCheck::Accepted && rows.size() > 1 && !before.insert(encoding::UpperCp1251(name)).second)
            check = NameCheck::Duplicate;
        if (check != NameCheck::Accepted)
            return i;
    }
    return rows.size();
}

} // namespace

// Typing in one cell during one visit. A step that made its row (the first
// row of an empty document) takes the row away when undone.
class RowEdits::TypingStep : public HistoryStep
{
public:
    TypingStep(RowEdits &edits, int visit, int row, int column, std::string before, std::string after,
               bool madeRow)
        : HistoryStep("Typing")
        , m_edits(edits)
        , m_visit(visit)
        , m_row(row)
        , m_column(column)
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_madeRow(madeRow)
    {}

    void undo() override
    {
        // Removing the row also takes away whatever later typing was merged into this step; redo
        // brings the row back with the latest m_after.
        if (m_madeRow)
            m_edits.removeRows(m_row, 1);
        else
            setCell(m_before);
    }
    void redo() override
    {
        if (m_madeRow)
            m_edits.insertRows(m_row, std::span<const Row>(&madeRow(), 1));
        else
            setCell(m_after);
    }
    // Takes in later typing in the same cell and visit: m_before stays and m_after moves on, so
    // "a", "ab", "abc" typed into an empty cell undo to empty in one step. A step that made a row
    // is not taken in, since its undo must remove that row, though it can itself take in the
    // typing that follows.
    bool mergeWith(const HistoryStep &next) override
    {
        auto *typing = dynamic_cast<const TypingStep *>(&next);
        if (!typing || typing->m_visit != m_visit || typing->m_row != m_row || typing->m_column != m_column
            || typing->m_madeRow)
            return false;
        m_after = typing->m_after;
        return true;
    }
    // Typing back to the starting bytes leaves nothing to undo, unless the step made the row,
    // which is there even with an empty cell.
    bool isObsolete() const override { return m_before == m_after && !m_madeRow; }
    Cell shownCell() const override { return {m_row, m_column}; }
    int visit() const { return m_visit; }

private:
    void setCell(const std::string &bytes)
    {
        // The exchange leaves the cell's former bytes in the changes, so it works on a temporary
        // one and m_before and m_after stay intact for the next replay.
        CellChanges cell;
        cell.add(m_row, m_column, bytes);
        m_edits.exchangeCells(cell, true);
    }
    const Row &madeRow()
    {
        // Built from the present m_after, so merged typing is included, and kept in a member
        // because the span that redo makes points at it during the insertion.
        m_made = m_column == kNameColumn ? Row {m_after, {}} : Row {{}, m_after};
        return m_made;
    }

    RowEdits &m_edits;
    int m_visit;
    int m_row;
    int m_column;
    std::string m_before;
    std::string m_after;
    bool m_madeRow;
    Row m_made;
};

// Rows inserted together at one place, or removed (removed set).
class RowEdits::RowsStep : public HistoryStep
{
public:
    RowsStep(RowEdits &edits, std::string text, int first, std::vector<Row> rows, bool removed)
        : HistoryStep(std::move(text))
        , m_edits(edits)
        , m_first(first)
        , m_rows(std::move(rows))
        , m_removed(removed)
    {}

    void undo() override { apply(m_removed); }
    void redo() override { apply(!m_removed); }
    Cell shownCell() const override { return {m_first, kNameColumn}; }

private:
    // One flag serves both directions: for a step that removed rows, undo inserts and redo
    // removes; for one that inserted them, the other way round.
    void apply(bool insert)
    {
        if (insert)
            m_edits.insertRows(m_first, m_rows);
        else
            m_edits.removeRows(m_first, static_cast<int>(m_rows.size()));
    }

    RowEdits &m_edits;
    int m_first;
    std::vector<Row> m_rows;
    bool m_removed;
};

// Cells changed together (a token chosen, Replace, Replace All), each
// holding the bytes it does not hold at the moment.
class RowEdits::CellsStep : public HistoryStep
{
public:
    CellsStep(RowEdits &edits, std::string text, CellChanges changes)
        : HistoryStep(std::move(text))
        , m_edits(edits)
        , m_changes(std::move(changes))
    {}

    // Undo runs backwards, redo forwards: each name is valid at its turn.
    void undo() override { m_edits.exchangeCells(m_changes, false); }
    void redo() override { m_edits.exchangeCells(m_changes, true); }
    Cell shownCell() const override { return {m_changes.row(0), m_changes.column(0)}; }

private:
    RowEdits &m_edits;
    CellChanges m_changes;
};

// Rows placed at many places at once (Add Missing Entries), or removed
// from them (removed set).
class RowEdits::PlacedRowsStep : public HistoryStep
{
public:
    PlacedRowsStep(RowEdits &edits, std::string text, std::vector<int> at, std::vector<Row> rows, bool removed)
        : HistoryStep(std::move(text))
        , m_edits(edits)
        , m_at(std::move(at))
        , m_rows(std::move(rows))
        , m_removed(removed)
    {}

    void undo() override { apply(m_removed); }
    void redo() override { apply(!m_removed); }
    // m_at has a first place because placeRows and removeRowsAt return before recording an empty
    // step.
    Cell shownCell() const override { return {m_at.front(), kTextColumn}; }

private:
    void apply(bool insert)
    {
        if (insert)
            m_edits.insertAt(m_at, m_rows);
        else
            m_edits.removeAt(m_at);
    }

    RowEdits &m_edits;
    std::vector<int> m_at;
    std::vector<Row> m_rows;
    bool m_removed;
};

// States of many names changed together.
class RowEdits::StatesStep : public HistoryStep
{
public:
    StatesStep(RowEdits &edits, std::string text, StateChanges changes, int row)
        : HistoryStep(std::move(text))
        , m_edits(edits)
        , m_changes(std::move(changes))
        , m_row(row)
    {}

    void undo() override { replay(); }
    void redo() override { replay(); }
    Cell shownCell() const override { return {m_row, kTextColumn}; }

private:
    // Each replay goes the other way.
    void replay()
    {
        // The step is recorded after its changes were applied, so the first undo must flip them
        // before applying; the redo after it flips them back.
        m_changes.flip();
        m_edits.applyStates(m_changes);
    }

    RowEdits &m_edits;
    StateChanges m_changes;
    int m_row;
};

void RowEdits::noteChange()
{
    if (m_document.Modified() == 0)
        m_document.noteChange();
}

bool RowEdits::revertVisit()
{
    // The cast gives null for a step of another kind, so only typing of the present visit is
    // undone here; an older step is left alone and false is returned.
    auto *typing = dynamic_cast<const TypingStep *>(history().lastDone());
    if (!typing || typing->visit() != m_visit)
        return false;
    history().undo();
    return true;
}

NameCheck RowEdits::setName(int row, std::string_view name)
{
    return type(row, kNameColumn, name);
}

void RowEdits::setText(int row, std::string_view text)
{
    type(row, kTextColumn, text);
}

NameCheck RowEdits::type(int row, int column, std::string_view bytes)
{
    // In an empty document row 0 can be typed into before it exists: its old bytes count as empty,
    // and the row is made only once there is something to put in it.
    const bool makesRow = rows().isEmpty() && row == 0;
    const std::string_view now = makesRow ? std::string_view()
                                 : column == kNameColumn ? rows().row(row).name
                                                         : rows().row(row).text;
    // Unchanged bytes end here, before the name check, and neither set Modified nor record a step.
    if (now == bytes)
        return NameCheck::Accepted;
    if (column == kNameColumn) {
        // The row's own number goes along with its new name; -1 stands for a row that is not in
        // the table yet.
        const NameCheck check = rows().checkName(bytes, makesRow ? -1 : row);
        if (check != NameCheck::Accepted)
            return check;
    }
    // Copied before the change, because now may view bytes that the table is about to replace.
    std::string before(now);
    if (makesRow) {
        const Row made = column == kNameColumn ? Row {std::string(bytes), {}} : Row {{}, std::string(bytes)};
        insertRows(0, std::span<const Row>(&made, 1));
    } else {
        CellChanges cell;
        cell.add(row, column, bytes);
        exchangeCells(cell, true);
    }
    record(std::make_unique<TypingStep>(*this, m_visit, row, column, std::move(before), std::string(bytes),
                                        makesRow));
    return NameCheck::Accepted;
}

void RowEdits::appendRow(std::string_view name, std::string_view text)
{
    addRow(rows().rowCount(), name, text, "Add Row");
}

void RowEdits::insertRow(int row, std::string_view name, std::string_view text)
{
    addRow(row, name, text, "Insert Row");
}

void RowEdits::addRow(int row, std::string_view name, std::string_view text, const char *stepText)
{
    // Checked before anything is announced or changed, so a refused name leaves rows, history and
    // observers untouched.
    const NameCheck check = rows().checkName(name);
    if (check != NameCheck::Accepted)
        throw NameRefused(NameCheckMessage(check, name));
    std::vector<Row> one {Row {std::string(name), std::string(text)}};
    insertRows(row, one);
    record(std::make_unique<RowsStep>(*this, stepText, row, std::move(one), false));
}

void RowEdits::removeRow(int row)
{
    const RowView r = rows().row(row);
    // The bytes are copied before the removal, since the step must hold the row after the table
    // has dropped it.
    std::vector<Row> one {Row {std::string(r.name), std::string(r.text)}};
    removeRows(row, 1);
    record(std::make_unique<RowsStep>(*this, "Delete Row", row, std::move(one), true));
}

void RowEdits::appendRows(std::span<const Row> added, const std::string &text)
{
    NameCheck check = NameCheck::Accepted;
    // Rows before the first refused one are kept and recorded as one step, and only then is the
    // refusal thrown. With five rows of which the third is refused, two are appended, the error is
    // about added[2], and the last two are not looked at.
    const size_t taken = acceptedRows(rows(), added, check);
    if (taken > 0) {
        const int first = rows().rowCount();
        insertRows(first, added.first(taken));
        record(std::make_unique<RowsStep>(*this, text, first, std::vector<Row>(added.begin(), added.begin() + taken),
                                          false));
    }
    if (taken < added.size())
        throw NameRefused(NameCheckMessage(check, added[taken].name));
}

void RowEdits::placeRows(std::vector<int> at, std::vector<Row> placed, const std::string &text)
{
    if (placed.empty())
        return;
    insertAt(at, placed); // the table checks each name, and takes none when it refuses one
    // Recorded only once insertAt has returned, so a refusal leaves no step for rows that were not
    // placed.
    record(std::make_unique<PlacedRowsStep>(*this, text, std::move(at), std::move(placed), false));
}

void RowEdits::removeRowsAt(std::vector<int> at, const std::string &text)
{
    if (at.empty())
        return;
    std::vector<Row> removed;
    removed.reserve(at.size());
    // Copied in the order of at, so that each row stays paired with its place when undo puts them
    // back.
    for (int r : at)
        removed.push_back({std::string(rows().row(r).name), std::string(rows().row(r).text)});
    removeAt(at);
    record(std::make_unique<PlacedRowsStep>(*this, text, std::move(at), std::move(removed), true));
}

namespace {

// Returns changes less those from a state to the same state.
StateChanges realChanges(StateChanges changes)
{
    // The loop stops at the first change that changes nothing; when there is none, the list is
    // returned as it came, without building another.
    bool all = true;
    for (size_t i = 0; i < changes.size() && all; ++i)
        all = changes.before(i) != changes.after(i);
    if (all)
        return changes;
    StateChanges real;
    for (size_t i = 0; i < changes.size(); ++i)
        if (changes.before(i) != changes.after(i))
            real.add(changes.name(i), changes.before(i), changes.after(i), changes.row(i));
    return real;
}

} // namespace

void RowEdits::setStates(StateChanges changes, const std::string &text, int shownRow)
{
    changes = realChanges(std::move(changes));
    // When no state really differs, Modified stays as it is and no step is added.
    if (changes.empty())
        return;
    applyStates(changes);
    record(std::make_unique<StatesStep>(*this, text, std::move(changes), shownRow));
}

// Applies states as setStates does, Modified and observers included, but records no step, so undo
// does not take them back.
void RowEdits::noteStates(StateChanges changes)
{
    changes = realChanges(std::move(changes));
    if (!changes.empty())
        applyStates(changes);
}

void RowEdits::appendToText(int row, std::string_view bytes)
{
    if (bytes.empty())
        return;
    CellChanges cell;
    cell.add(row, kTextColumn, std::string(rows().row(row).text) + std::string(bytes));
    exchangeCells(cell, true);
    // After the exchange cell holds the old text, which is what the step's undo needs. As a
    // CellsStep it is not merged into typing.
    record(std::make_unique<CellsStep>(*this, "Insert Token", std::move(cell)));
}

size_t RowEdits::changeCells(const std::function<CellChanges(DocumentTable &)> &change, const std::string &text)
{
    // The callback changes the table itself and returns what it changed, so only the flag, the
    // observers and the step are left to do. The changes must hold the cells' former bytes, since
    // undo exchanges them back in.
    CellChanges changed = change(rows());
    const size_t count = changed.size();
    if (count == 0)
        return 0;
    noteChange();
    tell([&](DocumentObserver &o) { o.cellsChanged(changed); });
    record(std::make_unique<CellsStep>(*this, text, std::move(changed)));
    return count;
}

void RowEdits::clear()
{
    // Stray lines of the state file count as contents too. With nothing to clear, observers are
    // not told of replaced rows and Modified keeps its value.
    if (rows().isEmpty() && m_document.states().isEmpty() && m_document.states().strayLines().empty()) {
        history().clear(); // a fresh history all the same
        beginVisit();
        return;
    }
    replaceWith([this] {
        rows().clear();
        m_document.states().clear();
    });
}

void RowEdits::replaceContents(const std::vector<Row> &contents)
{
    // The states are left alone here. If a row is refused, the rows before it stay, and
    // replaceWith still finishes before passing the error on.
    replaceWith([&] {
        rows().clear();
        for (const Row &r : contents)
            rows().appendRow(r.name, r.text);
    });
}

void RowEdits::replaceWith(const std::function<void()> &fill)
{
    const bool hadRows = !rows().isEmpty();
    // Run on success and on failure alike, so that rowsAboutToBeReplaced is followed by
    // rowsReplaced even when fill throws halfway.
    auto finish = [&] {
        // Emptying an empty table is no change.
        const bool changed = hadRows || !rows().isEmpty();
        if (changed)
            noteChange();
        // The old steps hold row numbers and bytes of the former contents and could not be
        // replayed on the new ones.
        history().clear();
        beginVisit();
        tell([changed](DocumentObserver &o) { o.rowsReplaced(changed); });
    };
    tell([](DocumentObserver &o) { o.rowsAboutToBeReplaced(); });
    try {
        fill();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void RowEdits::record(std::unique_ptr<HistoryStep> step)
{
    if (!history().isReplaying()) // an undo or redo is not recorded again
        history().record(std::move(step));
}

// Names must have been checked by the caller: a refusal thrown in here would leave the announced
// insertion without its rowsInserted.
void RowEdits::insertRows(int first, std::span<const Row> added)
{
    if (added.empty())
        return;
    const int count = static_cast<int>(added.size());
    tell([&](DocumentObserver &o) { o.rowsAboutToBeInserted(first, count); });
    if (first == rows().rowCount()) {
        rows().reserve(first + count);
        for (const Row &r : added)
            rows().appendRow(r.name, r.text);
    } else {
        // Each row goes one place further than the last, which keeps their order: two rows
        // inserted at 3 land at 3 and 4.
        for (int i = 0; i < count; ++i)
            rows().insertRow(first + i, added[static_cast<size_t>(i)].name, added[static_cast<size_t>(i)].text);
    }
    noteChange();
    tell([&](DocumentObserver &o) { o.rowsInserted(first, count); });
}

void RowEdits::removeRows(int first, int count)
{
    if (count <= 0)
        return;
    tell([&](DocumentObserver &o) { o.rowsAboutToBeRemoved(first, count); });
    // Goes from the last row to the first, so the rows still to be removed keep their numbers:
    // first 4 and count 3 remove 6, 5, 4.
    for (int row = first + count - 1; row >= first; --row)
        rows().removeRow(row);
    noteChange();
    tell([&](DocumentObserver &o) { o.rowsRemoved(first, count); });
}

void RowEdits::insertAt(std::span<const int> at, std::span<const Row> placed)
{
    // The places may lie apart, so observers first learn where the rows go and are then told of a
    // replacement rather than of one inserted range.
    tell([&](DocumentObserver &o) { o.rowsAboutToBePlaced(at, true); });
    tell([](DocumentObserver &o) { o.rowsAboutToBeReplaced(); });
    try {
        rows().insertRows(at, placed);
    } catch (...) {
        // Closes the announced replacement, with false because the refused insertion changed
        // nothing.
        tell([](DocumentObserver &o) { o.rowsReplaced(false); });
        throw;
    }
    noteChange();
    tell([](DocumentObserver &o) { o.rowsReplaced(true); });
}

void RowEdits::removeAt(std::span<const int> at)
{
    tell([&](DocumentObserver &o) { o.rowsAboutToBePlaced(at, false); });
    tell([](DocumentObserver &o) { o.rowsAboutToBeReplaced(); });
    rows().removeRows(at);
    noteChange();
    tell([](DocumentObserver &o) { o.rowsReplaced(true); });
}

void RowEdits::applyStates(const StateChanges &changes)
{
    changes.applyTo(m_document.states());
    noteChange();
    tell([&](DocumentObserver &o) { o.rowStatesChanged(changes); });
}

void RowEdits::exchangeCells(CellChanges &changes, bool forward)
{
    if (changes.empty())
        return;
    // Swaps bytes between table and changes: with "a" in the cell and "b" in changes, the cell
    // ends with "b" and changes with "a". The same object can therefore take the edit back when
    // run in the other direction.
    changes.exchangeWith(rows(), forward);
    noteChange();
    tell([&](DocumentObserver &o) { o.cellsChanged(changes); });
}

} // namespace quillet::document
