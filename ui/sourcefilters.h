#pragma once

// The find bar's "Untranslated only" and "Problems only" toggles: while a
// source text is open they narrow the filter to the rows the source column
// counts as untranslated or as problems (with both on, to rows that are
// both). Turning one on turns the filter on; turning the last one off turns
// it off again when it was they that turned it on. Closing the source takes
// the toggles away and shows the rows the find field alone chooses. While
// the source is open, the find bar's scope can search its texts too.

#include <QObject>

#include <cstdint>

class QCheckBox;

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

private:
    // Returns whether document row row has any of the state flags in mask.
    bool rowHas(int row, uint8_t mask) const;
    void toggled(bool on);
    void filterToggled(bool on);
    void sourceChanged();
    bool anyOn() const;
    // Turns both toggles off without applying the filter.
    void clearToggles();

    FindBar *m_bar;
    SourceColumn *m_source;
    ContentModel *m_model;
    QCheckBox *m_untranslated;
    QCheckBox *m_problems;
    bool m_turnedFilterOn = false; // the filter was off when a toggle went on
    bool m_applyQueued = false;
};

} // namespace quillet::ui
