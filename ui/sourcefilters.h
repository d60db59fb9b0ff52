#pragma once

// The find bar's "Untranslated only" and "Problems only" toggles: while a
// source text is open they narrow the filter to the rows the source column
// counts as untranslated or as problems (with both on, to rows that are
// both). "Needs review only" and "Reviewed only" do the same for the rows
// the translator marked, with or without a source; they show while a
// source is open or a row has a mark. The choice of a kind of check narrows
// it to the rows failing that check (any kind, or one). Turning one on
// turns the filter on; turning the last one off turns it off again when it
// was they that turned it on. Closing the source takes the toggles away and
// shows the rows the find field alone chooses. While the source is open,
// the find bar's scope can search its texts too.

#include <QObject>

#include <cstdint>
#include <initializer_list>

class QCheckBox;
class QComboBox;

namespace quillet::ui {

class ContentModel;
class FindBar;
class SourceColumn;

class SourceFilters : public QObject
{
    Q_OBJECT
public:
    // Adds the toggles to bar's options; the rows' states are source's.
    SourceFilters(FindBar *bar, SourceColumn *source, ContentModel *model);

    QCheckBox *untranslatedOnly() const { return m_untranslated; }
    QCheckBox *problemsOnly() const { return m_problems; }
    QCheckBox *needsReviewOnly() const { return m_needsReview; }
    QCheckBox *reviewedOnly() const { return m_reviewed; }
    // "No check filter", "Any check", then each kind by its name.
    QComboBox *checkFilter() const { return m_check; }

private:
    // Returns whether document row row has any of the state flags in mask.
    bool rowHas(int row, uint8_t mask) const;
    // Returns whether row fails the check the filter chooses.
    bool rowFailsChosenCheck(int row) const;
    void toggled(bool on);
    void filterToggled(bool on);
    void sourceChanged();
    // Shows the mark toggles while a source is open or a row has a mark.
    void showMarkToggles();
    bool anyOn() const;
    // Turns the toggles off without applying the filter.
    void clearToggles(std::initializer_list<QCheckBox *> boxes);

    FindBar *m_bar;
    SourceColumn *m_source;
    ContentModel *m_model;
    QCheckBox *m_untranslated;
    QCheckBox *m_problems;
    QCheckBox *m_needsReview;
    QCheckBox *m_reviewed;
    QComboBox *m_check;
    bool m_turnedFilterOn = false; // the filter was off when a toggle went on
    bool m_applyQueued = false;
};

} // namespace quillet::ui
