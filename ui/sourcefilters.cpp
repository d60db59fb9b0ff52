/*
 * Puts the row filters of the translation states into the find bar: four toggles and a choice of
 * check, each backed by a row test that lets a row through while its control is off. A change by
 * the user ends in toggled(), which switches the bar's filter on or off or applies it again.
 * m_turnedFilterOn remembers whether these controls switched the filter on, so that only then do
 * they switch it off. The source column's signals decide which controls show, and a model reset
 * applies the filter again later, from the event loop.
 */
#include "ui/sourcefilters.h"

#include "translation/translationcheck.h"
#include "ui/contentmodel.h"
#include "ui/findbar.h"
#include "ui/sourcecolumn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QShortcut>
#include <QTimer>

namespace quillet::ui {

using namespace quillet::document;
using namespace quillet::translation;

namespace {

// A toggle with a key of its own, which works while the toggle shows and
// leaves the focus where it is.
QCheckBox *toggle(const char *name, const QString &text, const QString &tip, const QKeySequence &key)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(tip + QStringLiteral(" (%1)").arg(key.toString(QKeySequence::NativeText)));
    box->setFocusPolicy(Qt::TabFocus);
    auto *shortcut = new QShortcut(key, box);
    QObject::connect(shortcut, &QShortcut::activated, box, &QCheckBox::toggle);
    return box;
}

} // namespace

SourceFilters::SourceFilters(FindBar *bar, SourceColumn *source, ContentModel *model)
    : QObject(bar)
    , m_bar(bar)
    , m_source(source)
    , m_model(model)
{
    m_untranslated = toggle("untranslatedOnly", QStringLiteral("Untranslated only"),
                            QStringLiteral("Show only the rows whose text is empty or the source text"),
                            QKeySequence(Qt::ALT | Qt::Key_U));
    m_problems = toggle("problemsOnly", QStringLiteral("Problems only"),
                        QStringLiteral("Show only the rows with token or name problems"),
                        QKeySequence(Qt::ALT | Qt::Key_P));
    // The translator's marks, with or without a source.
    m_needsReview = toggle("needsReviewOnly", QStringLiteral("Needs review only"),
                           QStringLiteral("Show only the rows marked needs review"), QKeySequence(Qt::ALT | Qt::Key_N));
    m_reviewed = toggle("reviewedOnly", QStringLiteral("Reviewed only"),
                        QStringLiteral("Show only the rows marked reviewed"), QKeySequence(Qt::ALT | Qt::Key_R));
    for (QCheckBox *box : {m_untranslated, m_problems, m_needsReview, m_reviewed}) {
        m_bar->addOption(box);
        connect(box, &QCheckBox::toggled, this, &SourceFilters::toggled);
    }
    m_check = new QComboBox;
    m_check->setObjectName(QStringLiteral("checkFilter"));
    m_check->setToolTip(QStringLiteral("Show only the rows that fail a check besides the tokens"));
    m_check->setFocusPolicy(Qt::TabFocus);
    // Narrow, beside the find field, so that the bar leaves the window its
    // width; the list shows the names whole.
    m_check->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_check->setMinimumContentsLength(3);
    // The two fixed entries must stay first and the kinds must follow in the order of their enum
    // values: rowFailsChosenCheck() turns an index into a kind by subtracting 2.
    m_check->addItem(QStringLiteral("No check filter"));
    m_check->addItem(QStringLiteral("Any check"));
    for (const CheckKindInfo &k : CheckKinds())
        m_check->addItem(QString::fromUtf8(k.name));
    m_bar->addFieldOption(m_check);
    // Connected after the items are added, because the first addItem() moves the index from -1 to
    // 0. Going from one kind to another counts as turning on, so the filter is applied again.
    connect(m_check, &QComboBox::currentIndexChanged, this, [this](int index) { toggled(index > 0); });
    m_bar->addRowTest([this](int row) { return !m_untranslated->isChecked() || rowHas(row, Untranslated); });
    m_bar->addRowTest([this](int row) { return !m_problems->isChecked() || rowHas(row, kProblemFlags); });
    m_bar->addRowTest([this](int row) { return !m_needsReview->isChecked() || rowHas(row, NeedsReviewMark); });
    m_bar->addRowTest([this](int row) { return !m_reviewed->isChecked() || rowHas(row, ReviewedMark); });
    m_bar->addRowTest([this](int row) { return m_check->currentIndex() <= 0 || rowFailsChosenCheck(row); });
    // New settings can change which rows fail a check, but the rows shown depend on that only
    // through these controls.
    connect(m_source, &SourceColumn::checksChanged, this, [this] {
        if (anyOn())
            m_bar->applyFilter();
    });

    connect(m_bar, &FindBar::filterToggled, this, &SourceFilters::filterToggled);
    connect(m_source, &SourceColumn::sourceChanged, this, &SourceFilters::sourceChanged);
    connect(m_source, &SourceColumn::rowMarksChanged, this, &SourceFilters::showMarkToggles);
    // A new document: once it is searched and its source reopened, the
    // toggles apply to its rows.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // Resets that arrive before the timer fires share one run of the filter. The controls are
        // asked again inside it, as they may have been cleared in the meantime.
        if (!anyOn() || m_applyQueued)
            return;
        m_applyQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_applyQueued = false;
            if (anyOn())
                m_bar->applyFilter();
        });
    });
    // No signal has come yet, so the controls get their first visibility here.
    sourceChanged();
}

bool SourceFilters::rowHas(int row, uint8_t mask) const
{
    // The row count is tested before flags() is called, so a row the states don't cover simply has
    // no flag. One common bit is enough for a mask of several, such as kProblemFlags.
    const TranslationStates &states = m_source->states();
    return m_model->isDocumentRow(row) && row < states.rowCount() && (states.flags(row) & mask);
}

bool SourceFilters::rowFailsChosenCheck(int row) const
{
    const TranslationStates &states = m_source->states();
    if (!m_model->isDocumentRow(row) || row >= states.rowCount())
        return false;
    // Index 1 gives -1 and the mask 0xFFFF, which any failed check meets; index 2 gives kind 0.
    // Index 0 would also mean any check, but the row test in the constructor stops before calling
    // this.
    const int chosen = m_check->currentIndex() - 2; // a kind, or -1 for any
    const uint16_t mask = chosen < 0 ? uint16_t(~0u) : CheckBit(static_cast<CheckKind>(chosen));
    return (states.checks(row) & mask) != 0;
}

bool SourceFilters::anyOn() const
{
    return m_untranslated->isChecked() || m_problems->isChecked() || m_needsReview->isChecked()
           || m_reviewed->isChecked()
           || m_check->currentIndex() > 0;
}

// With the filter off, ticking a toggle sets m_turnedFilterOn and switches the filter on;
// unticking the last one switches it off. If the filter was already on, the flag stays false and
// unticking only applies the filter again.
void SourceFilters::toggled(bool on)
{
    if (on && !m_bar->filterOn()) {
        m_turnedFilterOn = true;
        m_bar->setFilterOn(true); // applies the filter
        return;
    }
    if (!anyOn() && m_turnedFilterOn) {
        m_turnedFilterOn = false;
        m_bar->setFilterOn(false);
        return;
    }
    m_bar->applyFilter();
}

// The toggles are cleared with their signals blocked, so toggled() doesn't run and the filter
// isn't applied again from here.
void SourceFilters::filterToggled(bool on)
{
    // The filter turned off by hand takes the toggles with it.
    if (!on) {
        m_turnedFilterOn = false;
        clearToggles({m_untranslated, m_problems, m_needsReview, m_reviewed});
    }
}

void SourceFilters::sourceChanged()
{
    const bool open = m_source->states().hasSource();
    // The bar asks for source texts through this function; a null one tells it there are none to
    // search.
    m_bar->setSourceTexts(open ? search::DocumentSearch::SourceTexts([this](int row) { return m_source->sourceText(row); })
                               : nullptr);
    for (QWidget *box : std::initializer_list<QWidget *> {m_untranslated, m_problems, m_check}) {
        box->setVisible(open);
        box->setEnabled(open);
    }
    showMarkToggles();
    if (!anyOn())
        return;
    // The two mark toggles keep their state, since marks exist without a source; the check choice
    // is reset by clearToggles(). If nothing is left on and the toggles had switched the filter
    // on, it goes off, otherwise it is applied to what remains.
    if (!open) {
        clearToggles({m_untranslated, m_problems});
        if (m_turnedFilterOn && !anyOn()) {
            m_turnedFilterOn = false;
            m_bar->setFilterOn(false);
            return;
        }
    }
    m_bar->applyFilter(); // the rows' states are new
}

void SourceFilters::showMarkToggles()
{
    const TranslationCounts &c = m_source->states().counts();
    const bool shown = m_source->states().hasSource() || c.needsReview > 0 || c.reviewed > 0;
    // A ticked box stays visible even when the last mark is gone, or it would go on hiding rows
    // with no way to see why or untick it.
    for (QCheckBox *box : {m_needsReview, m_reviewed})
        box->setVisible(shown || box->isChecked());
}

// Resets the check choice as well, whichever boxes are given. Callers must see to the filter
// themselves, because the blocked signals keep toggled() from hearing of the change.
void SourceFilters::clearToggles(std::initializer_list<QCheckBox *> boxes)
{
    for (QCheckBox *box : boxes) {
        const QSignalBlocker quiet(box);
        box->setChecked(false);
    }
    const QSignalBlocker quiet(m_check);
    m_check->setCurrentIndex(0);
}

} // namespace quillet::ui
