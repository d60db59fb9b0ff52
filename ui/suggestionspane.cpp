/*
 * Shows translation memory matches for the table's current row and puts a chosen one into its
 * text. refresh asks the memory service for the row, keeps the answer in m_shown with its row in
 * m_shownRow, and fills the labels and enables the actions from it. Clicks and model resets go
 * through refreshLater, which puts the lookup off to the next event loop turn, while a change of
 * the memory refreshes at once. useSuggestion therefore compares m_shownRow with the current row
 * before it trusts m_shown.
 */
#include "ui/suggestionspane.h"

#include "encoding/cp1251.h"
#include "ui/contentmodel.h"
#include "ui/contenttable.h"
#include "ui/memoryservice.h"
#include "ui/sourcecolumn.h"
#include "ui/usersettings.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

namespace quillet::ui {

using namespace quillet::memory;

namespace {

// Sets the number of labels, menu items and shortcuts together. The shortcuts count up from Key_1,
// so more than 9 would run past the digit keys.
constexpr int kShown = 3;
const QString kVisibleKey = QStringLiteral("suggestions/visible");

// The labels show rich text, so a "<" or "&" in a game text has to be escaped or it would be read
// as markup.
QString escaped(std::string_view bytes)
{
    return encoding::FromCp1251(bytes).toHtmlEscaped();
}

} // namespace

// The spans must be in ascending order, must not overlap and must lie within text; otherwise
// s.begin - at wraps round. For "red car" with a span at 4 of length 3, "red " is copied plain,
// "car" is underlined, and at becomes 7, leaving an empty tail. Each piece is escaped by itself
// because the spans count bytes of the unescaped text.
QString SuggestionsPane::markedText(const std::string &text, const std::vector<TextSpan> &spans)
{
    QString html;
    size_t at = 0;
    const std::string_view all(text);
    for (const TextSpan &s : spans) {
        html += escaped(all.substr(at, s.begin - at));
        html += QStringLiteral("<u style=\"background:#ffe0a0\">") + escaped(all.substr(s.begin, s.length))
            + QStringLiteral("</u>");
        at = s.begin + s.length;
    }
    return html + escaped(all.substr(at));
}

SuggestionsPane::SuggestionsPane(MemoryService *memory, SourceColumn *source, ContentTable *table,
                                 QMainWindow *window, QMenu *editMenu, QMenu *viewMenu)
    : QDockWidget(QStringLiteral("Suggestions"), window)
    , m_memory(memory)
    , m_source(source)
    , m_table(table)
{
    setObjectName(QStringLiteral("SuggestionsDock"));
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    m_status = new QLabel(body);
    m_status->setObjectName(QStringLiteral("SuggestionsStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    for (int i = 0; i < kShown; ++i) {
        auto *row = new QLabel(body);
        row->setObjectName(QStringLiteral("Suggestion%1").arg(i + 1));
        row->setTextFormat(Qt::RichText);
        row->setWordWrap(true);
        row->setTextInteractionFlags(Qt::NoTextInteraction);
        row->hide();
        layout->addWidget(row);
        m_rows.push_back(row);
    }
    layout->addStretch(1);
    setWidget(body);
    // The pane takes no keyboard focus, so typing stays with the table.
    setFocusPolicy(Qt::NoFocus);
    window->addDockWidget(Qt::RightDockWidgetArea, this);

    editMenu->addSeparator()->setObjectName(QStringLiteral("N21"));
    for (int i = 0; i < kShown; ++i) {
        auto *use = new QAction(QStringLiteral("Use Suggestion %1").arg(i + 1), window);
        use->setObjectName(QStringLiteral("UseSuggestion%1").arg(i + 1));
        use->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i)));
        use->setShortcutContext(Qt::WindowShortcut);
        connect(use, &QAction::triggered, this, [this, i] { useSuggestion(i); });
        editMenu->addAction(use);
        m_use.push_back(use);
    }
    QAction *toggle = toggleViewAction();
    toggle->setObjectName(QStringLiteral("Suggestions1"));
    viewMenu->addSeparator()->setObjectName(QStringLiteral("N23"));
    viewMenu->addAction(toggle);

    const std::unique_ptr<QSettings> kept = OpenUserSettings();
    setVisible(kept->value(kVisibleKey, false).toBool());
    // Connected after setVisible, so restoring the stored state does not write it back.
    connect(toggle, &QAction::toggled, this, [](bool on) { OpenUserSettings()->setValue(kVisibleKey, on); });

    connect(m_memory, &MemoryService::memoryChanged, this, &SuggestionsPane::refresh);
    connect(m_table, &ContentTable::cellClicked, this, &SuggestionsPane::refreshLater);
    connect(m_table->contentModel(), &QAbstractItemModel::modelReset, this, &SuggestionsPane::refreshLater);
    refresh();
}

void SuggestionsPane::refreshLater()
{
    // A move to another row: looked up once the event that moved is done.
    if (m_table->currentRow() == m_shownRow || m_refreshQueued)
        return;
    // Until the timer fires, further calls return early: several signals in one turn cost one
    // lookup, made for whichever row is current by then.
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        refresh();
    });
}

void SuggestionsPane::refresh()
{
    const int row = m_table->currentRow();
    m_shownRow = row;
    m_shown = m_memory->suggestionsFor(row);
    // The first reason that applies wins. While the memory is being indexed the message can stand
    // above suggestions already found; an empty status hides the label.
    QString status;
    if (!m_source->states().hasSource())
        status = QStringLiteral("Open a source text to get suggestions from the translation memory.");
    else if (m_memory->isBuilding())
        status = QStringLiteral("The translation memory is being indexed\u2026");
    else if (m_shown.empty())
        status = QStringLiteral("No suggestions for this row.");
    m_status->setText(status);
    m_status->setVisible(!status.isEmpty());
    // (The placeholder row of an empty document has no state.)
    const bool stated = row >= 0 && row < m_source->states().rowCount();
    const std::optional<std::string_view> current = stated ? m_source->states().sourceTextOf(row) : std::nullopt;
    for (int i = 0; i < kShown; ++i) {
        QLabel *label = m_rows[static_cast<size_t>(i)];
        if (i >= static_cast<int>(m_shown.size())) {
            label->hide();
            continue;
        }
        const Suggestion &s = m_shown[static_cast<size_t>(i)];
        // Origins count from 0 and are shown from 1: origin 0 reads "memory entry 1".
        const QString origin = s.origin == kDocumentOrigin ? QStringLiteral("this document")
                                                           : QStringLiteral("memory entry %1").arg(s.origin + 1);
        // The last three values go in with a single arg call. Chained calls would search text
        // already inserted, so a "%4" within a translation would be taken for a placeholder.
        label->setText(QStringLiteral("<b>%1.</b> <b>%2 %</b> <small>(%3, Ctrl+%1)</small><br>%4<br><b>%5</b>")
                           .arg(i + 1)
                           .arg(s.percent)
                           .arg(origin, markedText(s.source, s.differences), escaped(s.translation)));
        label->setToolTip(current ? QStringLiteral("Source of this row: ") + encoding::FromCp1251(*current)
                                  : QString());
        label->show();
    }
    for (int i = 0; i < kShown; ++i)
        m_use[static_cast<size_t>(i)]->setEnabled(i < static_cast<int>(m_shown.size()));
}

void SuggestionsPane::useSuggestion(int index)
{
    const int row = m_table->currentRow();
    // A shortcut can arrive before the queued refresh has run. Without this, Ctrl+1 just after a
    // move would insert the previous row's suggestion.
    if (row != m_shownRow)
        refresh();
    ContentModel *model = m_table->contentModel();
    if (index < 0 || index >= static_cast<int>(m_shown.size()) || !model->isDocumentRow(row)) {
        QApplication::beep();
        return;
    }
    // A copy, so it stays valid if the edit leads to a refresh that replaces m_shown.
    const std::string text = m_shown[static_cast<size_t>(index)].translation;
    model->replaceCells(
        [row, &text](document::DocumentTable &table) {
            document::CellChanges changes;
            // The old text is recorded before setText overwrites it. If the row already holds the
            // suggestion, the returned changes are empty.
            if (table.row(row).text != text) {
                changes.add(row, ContentModel::TextColumn, table.row(row).text);
                table.setText(row, text);
            }
            return changes;
        },
        QStringLiteral("Use Suggestion"));
    model->beginCellVisit(); // typing on is a step of its own
    m_table->goToCell(row, ContentModel::TextColumn);
    m_table->focusCurrentCell();
}

} // namespace quillet::ui
