/*
 * Keeps the translation states in m_states in step with the document and shows them in the table
 * and the status bar. Changes arrive from two sides: the model's signals for cells, rows and
 * resets, and a document observer for the row states. The handlers bring m_states up to date first
 * and refresh marks and progress from it afterwards. The model asks back through two callbacks set
 * here, sourceText() for the source column and mark() for tints, icons and tool tips. The source
 * used with a document is remembered, and looked up again once another document has been read.
 */
#include "ui/sourcecolumn.h"

#include "files/settingsfolders.h"
#include "translation/rowreview.h"
#include "translation/sourcememory.h"
#include "translation/translationcheck.h"
#include "files/platformerror.h"
#include "document/rowedits.h"
#include "ui/checksettingsdialog.h"
#include "ui/contentmodel.h"
#include "ui/contenttable.h"
#include "encoding/cp1251.h"
#include "ui/userprompts.h"
#include "ui/windowaction.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>

namespace quillet::ui {

using namespace quillet::document;
using namespace quillet::translation;

namespace {

const QColor kProblemTint(255, 214, 214);     // tokens, names
const QColor kUntranslatedTint(255, 243, 196); // still to do
const QColor kCheckTint(255, 226, 190);        // a check finds something

// The remembered sources share the folder of the recent files list; remember() has it made before
// writing.
std::string SettingsFolder()
{
    return files::RecentListFolder(files::ProgramSettingsLayout());
}

// The mark drawn before a marked row's name: an amber "?" for needs
// review, a green tick for reviewed.
QIcon MarkIcon(bool reviewed)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (reviewed) {
        painter.setPen(QPen(QColor(30, 140, 50), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(2, 6.5), QPointF(5, 9.5), QPointF(10, 2.5)}));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(230, 140, 0));
        painter.drawEllipse(QRectF(0.5, 0.5, 11, 11));
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(10);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRectF(0, 0, 12, 12), Qt::AlignCenter, QStringLiteral("?"));
    }
    return QIcon(pixmap);
}

} // namespace

// Passes the document's changes of row states on to its column. It holds a plain reference, so it
// must be off the document's list of observers before the column goes, which leaveDocument() sees
// to.
class SourceColumn::StateFollower : public DocumentObserver
{
public:
    explicit StateFollower(SourceColumn &column) : m_column(column) {}
    void rowStatesChanged(const StateChanges &changes) override { m_column.rowStatesChanged(changes); }

private:
    SourceColumn &m_column;
};

SourceColumn::SourceColumn(QMainWindow *window, OpenDocument &document, ContentModel *model,
                           ContentTable *table, QMenu *fileMenu, QAction *fileBefore, QMenu *editMenu,
                           QStatusBar *statusBar, UserPrompts &prompts)
    : QObject(window)
    , m_window(window)
    , m_document(document)
    , m_model(model)
    , m_table(table)
    , m_prompts(prompts)
{
    auto item = [this](const char *name, const QString &caption, const QKeySequence &key) {
        return NewWindowAction(m_window, name, caption, key);
    };
    OpenSourceText1 = item("OpenSourceText1", QStringLiteral("Open Source Text\u2026"), {});
    CloseSourceText1 = item("CloseSourceText1", QStringLiteral("Close Source Text"), {});
    fileMenu->insertSeparator(fileBefore)->setObjectName(QStringLiteral("N8"));
    fileMenu->insertAction(fileBefore, OpenSourceText1);
    fileMenu->insertAction(fileBefore, CloseSourceText1);

    NextUntranslated1 = item("NextUntranslated1", QStringLiteral("Next Untranslated"), QKeySequence(Qt::CTRL | Qt::Key_U));
    PreviousUntranslated1 = item("PreviousUntranslated1", QStringLiteral("Previous Untranslated"),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
    NextProblem1 = item("NextProblem1", QStringLiteral("Next Problem"), QKeySequence(Qt::Key_F8));
    PreviousProblem1 = item("PreviousProblem1", QStringLiteral("Previous Problem"), QKeySequence(Qt::SHIFT | Qt::Key_F8));
    AddMissingEntries1 = item("AddMissingEntries1", QStringLiteral("Add Missing Entries"), {});
    editMenu->addSeparator()->setObjectName(QStringLiteral("N9"));
    for (QAction *a : {NextUntranslated1, PreviousUntranslated1, NextProblem1, PreviousProblem1, AddMissingEntries1})
        editMenu->addAction(a);

    connect(OpenSourceText1, &QAction::triggered, this, &SourceColumn::OpenSourceText1Click);
    connect(CloseSourceText1, &QAction::triggered, this, &SourceColumn::closeSource);
    // The steps differ only in the flags they look for and the direction: a row matches by its
    // untranslated flag here, by the problem flags below.
    connect(NextUntranslated1, &QAction::triggered, this, [this] { stepTo(Untranslated, true); });
    connect(PreviousUntranslated1, &QAction::triggered, this, [this] { stepTo(Untranslated, false); });
    connect(NextProblem1, &QAction::triggered, this, [this] { stepTo(kProblemFlags, true); });
    connect(PreviousProblem1, &QAction::triggered, this, [this] { stepTo(kProblemFlags, false); });
    connect(AddMissingEntries1, &QAction::triggered, this, &SourceColumn::AddMissingEntries1Click);

    m_progress = new QLabel(statusBar);
    m_progress->setObjectName(QStringLiteral("SourceProgress"));
    statusBar->addWidget(m_progress);
    m_progress->hide();
    m_stepReason = new QLabel(statusBar);
    m_stepReason->setObjectName(QStringLiteral("StepReason"));
    // A long reason is cut at the window's edge; it never widens the window.
    m_stepReason->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar->addWidget(m_stepReason, 1);
    m_stepReason->hide();
    // The reason is said only while its row is the current one.
    connect(m_table, &ContentTable::cellClicked, this, [this] {
        if (m_stepRow >= 0 && m_table->currentRow() != m_stepRow) {
            m_stepRow = -1;
            showStepReason();
        }
    });

    connect(m_model, &ContentModel::cellsEdited, this, &SourceColumn::cellsChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsInserted(first, last); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { rowsRemoved(first, last); });
    connect(m_model, &QAbstractItemModel::modelReset, this, &SourceColumn::documentReplaced);

    qApp->installEventFilter(this);

    m_stateFollower = std::make_unique<StateFollower>(*this);
    m_document.observers().add(*m_stateFollower);
    // Must stay connected after cellsChanged(): Qt calls slots in the order of their connection,
    // so m_states already knows the edited rows when their sources are noted.
    connect(m_model, &ContentModel::cellsEdited, this, &SourceColumn::rememberSources);

    m_states.setRowStates(&m_document.states());
    m_states.setCheckSettings(LoadCheckSettings(), m_document.table());
    // From here on the model asks mark() about its rows, so the states and the check settings are
    // in place before it.
    m_model->setRowMarks([this](int row, int column, int role) { return mark(row, column, role); });
    showProgress();
}

SourceColumn::~SourceColumn()
{
    leaveDocument();
}

void SourceColumn::leaveDocument()
{
    // The destructor calls this again after an earlier call; the empty pointer then makes it do
    // nothing. The follower leaves the list before it is destroyed, so the document keeps no
    // reference to a dead observer.
    if (m_stateFollower)
        m_document.observers().remove(*m_stateFollower);
    m_stateFollower.reset();
}

bool SourceColumn::eventFilter(QObject *watched, QEvent *event)
{
    return LeaveKeyToWindow(watched, event, m_table,
                            {NextUntranslated1, PreviousUntranslated1, NextProblem1, PreviousProblem1});
}

QString SourceColumn::statusText() const
{
    const TranslationCounts &c = m_states.counts();
    const bool marked = c.needsReview > 0 || c.reviewed > 0;
    const QString marks = QStringLiteral("needs review %1 \u00B7 reviewed %2").arg(c.needsReview).arg(c.reviewed);
    // Without a source there is nothing to count as translated, so the marks stand alone. With no
    // marks either the text is empty, and showProgress() hides the label.
    if (!m_states.hasSource())
        return marked ? marks : QString();
    const QString translated = QStringLiteral("translated %1 of %2").arg(c.translated).arg(c.sourceEntries);
    const QString problems = QStringLiteral("problems %1").arg(c.problems);
    const QString dot = QStringLiteral(" \u00B7 ");
    QString text = marked ? translated + dot + marks + dot + problems : translated + dot + problems;
    for (const CheckKindInfo &k : CheckKinds())
        if (const int n = c.checks[static_cast<size_t>(k.kind)])
            text += dot + QStringLiteral("%1 %2").arg(QString::fromUtf8(k.name).toLower()).arg(n);
    return text;
}

void SourceColumn::setCheckSettings(const CheckSettings &settings)
{
    // New settings can change the findings of any row, so the states are worked out before the
    // whole table is drawn again.
    m_states.setCheckSettings(settings, m_document.table());
    m_model->marksChanged(0, m_model->rowCount() - 1);
    showProgress();
    emit checksChanged();
}

void SourceColumn::OpenSourceText1Click()
{
    const std::string path = m_prompts.openFileName(m_window);
    if (!path.empty())
        openSource(path);
}

bool SourceColumn::openSource(const std::string &path, bool markChanged)
{
    try {
        // A failure ends here with a message and false, before the path is remembered or a column
        // changes.
        m_states.openSource(path, m_document.table(), m_document.ioLimits());
    } catch (const files::CommandError &error) {
        m_prompts.platformError(m_window, QString::fromUtf8(error.what()));
        return false;
    }
    remember(path);
    showColumns();
    if (markChanged) {
        // Rows translated from another text than this source's need review.
        m_model->edits().setStates(ChangedSources(m_document.table(), m_document.states(), m_states),
                                   "Mark Changed Sources");
    }
    return true;
}

void SourceColumn::closeSource()
{
    if (!m_states.hasSource())
        return;
    m_states.closeSource(m_document.table());
    // Records an empty path for the document; reopenRememberedSource() takes an empty one as
    // nothing to open.
    remember({});
    showColumns();
}

void SourceColumn::remember(const std::string &sourcePath)
{
    const std::string &documentPath = m_document.CurrentFileName();
    // The source is remembered under the document's file name, so a document without one is
    // skipped.
    if (documentPath.empty())
        return;
    // A convenience: a folder that cannot be written costs only the memory.
    try {
        files::MakeRecentListFolder(files::ProgramSettingsLayout());
        RememberSource(SettingsFolder(), documentPath, sourcePath, m_document.ioLimits());
    } catch (const files::PlatformError &) {
    }
    // Set even when the writing failed: the source of this document is now settled, and a look-up
    // still queued must not replace it.
    m_seenDocument = documentPath;
}

void SourceColumn::showColumns()
{
    if (m_states.hasSource()) {
        m_model->setSourceColumn([this](int row) { return sourceText(row); });
        // The text and the source share what the name column leaves, also
        // when the window is resized.
        m_table->horizontalHeader()->setSectionResizeMode(ContentModel::TextColumn, QHeaderView::Stretch);
    } else {
        // Without a callback the model has no source texts to show, and the text column goes back
        // to a width set by hand.
        m_model->setSourceColumn(nullptr);
        m_table->horizontalHeader()->setSectionResizeMode(ContentModel::TextColumn, QHeaderView::Interactive);
    }
    // The flags of the rows depend on the source, so the marks of the whole table are drawn again.
    m_model->marksChanged(0, m_model->rowCount() - 1);
    showProgress();
    showStepReason();
    emit sourceChanged();
}

void SourceColumn::showProgress()
{
    const QString text = statusText();
    m_progress->setText(text);
    m_progress->setVisible(!text.isEmpty());
}

bool SourceColumn::stepTo(uint8_t mask, bool forward)
{
    // Negative when no row that has one of the flags in mask is found.
    const int row = m_states.step(m_table->currentRow(), mask, forward);
    if (row < 0) {
        QApplication::beep();
        return false;
    }
    QWidget *focus = QApplication::focusWidget();
    // True when the focus is in m_keyboardKeeper or in a widget inside it; the keyboard then stays
    // there. Worked out before goToCell(), so that a move of the focus there cannot change the
    // answer.
    const bool keep = focus && m_keyboardKeeper && (focus == m_keyboardKeeper || m_keyboardKeeper->isAncestorOf(focus));
    m_table->goToCell(row, ContentModel::TextColumn);
    if (!keep)
        m_table->focusCurrentCell(); // the row is gone to for typing in it
    m_stepRow = row;
    showStepReason();
    return true;
}

QString SourceColumn::stepReasonText() const
{
    return m_stepReason->text();
}

void SourceColumn::showStepReason()
{
    QString said;
    // The row can lie past the end when the table has shrunk since the step; nothing is said then.
    if (m_stepRow >= 0 && m_stepRow < m_document.table().rowCount()) {
        const QString reasons = rowReasons(m_stepRow);
        const QString name = encoding::FromCp1251(m_document.table().row(m_stepRow).name);
        // rowReasons() gives one reason to a line. The status bar has a single line, so two
        // reasons become "name: first; second".
        said = reasons.isEmpty() ? QString() : name + QStringLiteral(": ") + reasons.split(u'\n').join(QStringLiteral("; "));
    }
    m_stepReason->setText(said);
    m_stepReason->setVisible(!said.isEmpty());
}

void SourceColumn::AddMissingEntries1Click()
{
    // Each after the row of the entry before it in the source.
    std::vector<int> at;
    std::vector<Row> rows;
    // at and rows run side by side: the row at position i of rows goes to the place at position i
    // of at. The strings are copied because r only views the source's table.
    for (const TranslationStates::Placement &p : m_states.placeMissingRows()) {
        const RowView r = m_states.source().row(p.sourceRow);
        at.push_back(p.at);
        rows.push_back({std::string(r.name), std::string(r.text)});
    }
    if (rows.empty()) {
        QApplication::beep();
        return;
    }
    // Read before the call below moves the list away.
    const int first = at.front();
    m_model->placeRows(std::move(at), std::move(rows), QStringLiteral("Add Missing Entries"));
    m_table->goToCell(first, ContentModel::TextColumn);
}

void SourceColumn::cellsChanged(int firstRow, int lastRow)
{
    const DocumentTable &table = m_document.table();
    if (m_states.rowCount() != table.rowCount()) {
        m_states.recompute(table); // the placeholder row became a row, or the last row went
        m_model->marksChanged(0, m_model->rowCount() - 1);
    } else {
        // Only rows whose state changed are drawn again for their marks.
        const int last = std::min(lastRow, table.rowCount() - 1);
        // An empty range to begin with, its first row after its last. If no row's marks change it
        // is passed on like this, so marksChanged() has to take it as nothing to draw.
        int firstMarked = last + 1, lastMarked = -1;
        bool others = false;
        for (int r = firstRow; r <= last; ++r) {
            // Taken before rowChanged() replaces them, for the comparison below.
            const uint8_t before = m_states.flags(r);
            const uint16_t checksBefore = m_states.checks(r);
            m_states.rowChanged(table, r);
            // Tells of the latest rowChanged() alone, so it is asked within the loop and gathered
            // in others.
            others = others || m_states.lastChangeReachedOtherRows();
            if (m_states.flags(r) != before || m_states.checks(r) != checksBefore) {
                // One range covers the changes: with changes in rows 3 and 7, rows 3 to 7 are
                // drawn again.
                firstMarked = std::min(firstMarked, r);
                lastMarked = r;
            }
        }
        // An inconsistency that came or went marks rows all over the table.
        if (others)
            m_model->marksChanged(0, m_model->rowCount() - 1);
        else
            m_model->marksChanged(firstMarked, lastMarked);
    }
    showProgress();
    // The edit may have mended the row that was stepped to, so its reason is worked out again.
    if (m_stepRow >= firstRow && m_stepRow <= lastRow)
        showStepReason();
}

void SourceColumn::rowsInserted(int first, int last)
{
    m_stepRow = -1; // the rows moved under it
    showStepReason();
    const DocumentTable &table = m_document.table();
    // Row by row works only if the states matched the table before the insertion: with 10 states
    // and rows 5 to 6 added, the table must have 12 rows. Otherwise the states are built anew.
    if (table.rowCount() == m_states.rowCount() + (last - first + 1)) {
        // Upwards, so that the rows before r already stand in m_states where the table has them.
        for (int r = first; r <= last; ++r)
            m_states.rowInserted(table, r);
    } else {
        m_states.recompute(table);
    }
    showProgress();
}

void SourceColumn::rowsRemoved(int first, int last)
{
    m_stepRow = -1; // the rows moved under it
    showStepReason();
    const DocumentTable &table = m_document.table();
    if (table.rowCount() == m_states.rowCount() - (last - first + 1)) {
        // Downwards, so that taking one out does not renumber those still to go: for rows 4 to 5,
        // first 5 and then 4. The table no longer has these rows, so only the number is passed.
        for (int r = last; r >= first; --r)
            m_states.rowRemoved(r);
    } else {
        m_states.recompute(table);
    }
    showProgress();
}

void SourceColumn::documentReplaced()
{
    m_stepRow = -1;
    showStepReason();
    m_states.recompute(m_document.table());
    showProgress();
    emit rowMarksChanged();
    // The window names the document after the read: look it up once the
    // command has finished.
    if (!m_reopenQueued) {
        // Several resets before the timer fires lead to one look-up.
        m_reopenQueued = true;
        QTimer::singleShot(0, this, &SourceColumn::reopenRememberedSource);
    }
}

void SourceColumn::rowStatesChanged(const StateChanges &changes)
{
    const std::optional<std::vector<int>> rows = m_states.statesChanged(m_document.table(), changes);
    // Without a list of rows the change may reach any of them, so the whole table is drawn again.
    if (!rows) {
        m_model->marksChanged(0, m_model->rowCount() - 1);
    } else {
        for (int row : *rows)
            m_model->marksChanged(row, row);
    }
    showProgress();
    emit rowMarksChanged();
}

void SourceColumn::rememberSources(int first, int last)
{
    // Undo and redo reach this slot too; noting sources then would change states in the middle of
    // the replay.
    if (!m_states.hasSource() || m_document.history().isReplaying())
        return;
    const DocumentTable &table = m_document.table();
    std::vector<int> rows;
    // The edited range can pass the end of the document or of the states, so it is held to both.
    for (int r = first; r <= last && r < table.rowCount() && r < m_states.rowCount(); ++r)
        rows.push_back(r);
    // Notes which source text the edited rows were translated from; openSource() later marks those
    // whose source reads differently.
    m_model->edits().noteStates(SourcesOfTranslatedRows(table, m_document.states(), m_states, rows));
}

void SourceColumn::reopenRememberedSource()
{
    // Cleared before the early returns below, or no later reset could queue a look-up.
    m_reopenQueued = false;
    const std::string documentPath = m_document.CurrentFileName();
    // Reading the same document again leaves its source as it is, also when the user has closed
    // it.
    if (documentPath.empty() || documentPath == m_seenDocument)
        return;
    // Set before the look-up, so that a source that is missing or fails to open is not tried again
    // at the next reset of this document.
    m_seenDocument = documentPath;
    const std::string source = RememberedSource(SettingsFolder(), documentPath, m_document.ioLimits());
    if (source.empty() || source == m_states.sourcePath())
        return;
    if (!QFileInfo(QString::fromStdString(source)).isFile())
        return; // moved or deleted since: nothing to reopen
    openSource(source);
}

std::optional<std::string_view> SourceColumn::sourceText(int row) const
{
    // The model may ask between a change of its rows and the handler that updates m_states, so the
    // row is tested against both.
    if (!m_model->isDocumentRow(row) || row >= m_states.rowCount())
        return std::nullopt;
    return m_states.sourceTextOf(row);
}

QString SourceColumn::rowReasons(int row) const
{
    if (!m_model->isDocumentRow(row) || row >= m_states.rowCount())
        return {};
    const RowView r = m_document.table().row(row);
    const std::optional<std::string_view> source = m_states.sourceTextOf(row);
    const RowStateView state = m_document.states().state(r.name);
    QStringList lines;
    // A null source text has two meanings, no source open or no such entry in it; the hasSource()
    // argument tells them apart.
    for (const std::string &said :
         DescribeRow(r.name, r.text, source ? &*source : nullptr, m_states.hasSource(), state.marks))
        lines << QString::fromStdString(said);
    if (!state.note.empty())
        lines << QStringLiteral("Note: ") + QString::fromUtf8(state.note.data(), static_cast<qsizetype>(state.note.size()));
    // The findings come last, after the row's own reasons and the translator's note, with one line
    // for each.
    for (const CheckFinding &f : m_states.describeChecks(m_document.table(), row))
        lines << QString::fromStdString(f.words);
    return lines.join(QLatin1Char('\n'));
}

QVariant SourceColumn::mark(int row, int column, int role) const
{
    // The source column gets no marks, and a row that m_states does not know yet has none to give.
    if (column == ContentModel::SourceColumn || !m_model->isDocumentRow(row) || row >= m_states.rowCount())
        return {};
    const uint8_t flags = m_states.flags(row);
    const uint16_t checks = m_states.checks(row);
    if (role == Qt::ToolTipRole)
        return rowReasons(row);
    if (role == Qt::DecorationRole && column == ContentModel::NameColumn) {
        // Made at the first request and not at program start, because a QPixmap needs the running
        // application. If both marks were set, needs review would win.
        static const QIcon needsReview = MarkIcon(false), reviewed = MarkIcon(true);
        if (flags & NeedsReviewMark)
            return needsReview;
        if (flags & ReviewedMark)
            return reviewed;
        return {};
    }
    if (role == Qt::BackgroundRole && column == ContentModel::NameColumn && ((flags & (Untranslated | kProblemFlags)) || checks))
        return QBrush((flags & kProblemFlags) ? kProblemTint : (flags & Untranslated) ? kUntranslatedTint : kCheckTint);
    return {};
}

} // namespace quillet::ui
