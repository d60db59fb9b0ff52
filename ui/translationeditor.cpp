/*
 * Puts the translation pane in a dock and ties it to two commands, one that shows or hides it and
 * one that moves the keyboard. Dock and pane are made once, by build, either at start-up when the
 * settings say the pane was visible or on the first command that shows it. From then on the dock's
 * own toggle action drives the check mark, so closing the dock by other means unchecks the item as
 * well.
 */
#include "ui/translationeditor.h"

#include "ui/contenttable.h"
#include "ui/findbar.h"
#include "ui/keptdock.h"
#include "ui/sourcecolumn.h"
#include "ui/tokentextedit.h"
#include "ui/translationpane.h"
#include "ui/usersettings.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>

namespace quillet::ui {

namespace {

const char *const kSettingsGroup = "TranslationEditor";
constexpr int kDefaultSize = 180; // pixels high under the table

} // namespace

TranslationEditor::TranslationEditor(QMainWindow *window, ContentTable *table, SourceColumn *source,
                                     TokenPicker *picker, FindBar *findBar, QMenu *viewMenu)
    : QObject(window)
    , m_window(window)
    , m_table(table)
    , m_source(source)
    , m_picker(picker)
    , m_findBar(findBar)
{
    TranslationEditor1 = new QAction(QStringLiteral("Translation Editor"), window);
    TranslationEditor1->setObjectName(QStringLiteral("TranslationEditor1"));
    TranslationEditor1->setCheckable(true);
    TranslationEditor1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    TranslationEditor1->setShortcutContext(Qt::WindowShortcut);
    viewMenu->addSeparator()->setObjectName(QStringLiteral("N10"));
    viewMenu->addAction(TranslationEditor1);
    // triggered follows a user's choice, not setChecked, so the setChecked calls below change the
    // mark without running showChosen.
    connect(TranslationEditor1, &QAction::triggered, this, &TranslationEditor::showChosen);

    SwitchToPane1 = new QAction(QStringLiteral("Between Table and Translation Editor"), window);
    SwitchToPane1->setObjectName(QStringLiteral("SwitchToPane1"));
    SwitchToPane1->setShortcut(TranslationPane::switchKey());
    SwitchToPane1->setShortcutContext(Qt::WindowShortcut);
    // The action is put in no menu here; the window has to hold it for its shortcut to work.
    window->addAction(SwitchToPane1);
    connect(SwitchToPane1, &QAction::triggered, this, &TranslationEditor::switchKeyboard);

    // Hidden, nothing of it is made: the start-up pays for the item alone.
    auto place = OpenUserSettings();
    if (place->value(QStringLiteral("%1/Visible").arg(QLatin1String(kSettingsGroup)), false).toBool())
        build();
}

void TranslationEditor::build()
{
    if (m_dock)
        return;
    m_dock = new KeptDock(QStringLiteral("Translation Editor"), QString::fromLatin1(kSettingsGroup), kDefaultSize,
                          m_window);
    m_dock->setObjectName(QStringLiteral("TranslationDock"));
    m_pane = new TranslationPane(m_table, m_source, m_picker, m_dock);
    m_dock->setWidget(m_pane);
    m_dock->toggleViewAction()->setVisible(false); // the View item stands for it
    connect(m_dock->toggleViewAction(), &QAction::toggled, TranslationEditor1, &QAction::setChecked);
    connect(m_findBar, &FindBar::matchShown, m_pane,
            [this](int row, int column, int start, int length) {
                m_pane->markMatch(row, column, start, length, FindBar::currentMatchColour());
            });
    m_source->keepKeyboardIn(m_pane);
    // The first time, right under the table, over a preview that is there:
    // the text wants the window's width.
    auto *preview = m_window->findChild<QDockWidget *>(QStringLiteral("PreviewDock"));
    // splitDockWidget puts the preview below the dock; a floating preview, or one at another side,
    // stays where it is.
    if (!m_dock->placeKept() && preview && !preview->isFloating()
        && m_window->dockWidgetArea(preview) == Qt::BottomDockWidgetArea)
        m_window->splitDockWidget(m_dock, preview, Qt::Vertical);
    m_dock->showAsLastTime();
    // isHidden rather than isVisible: at start-up the window itself may not be shown yet, and
    // isVisible would then be false for a dock that is meant to show.
    TranslationEditor1->setChecked(!m_dock->isHidden());
}

void TranslationEditor::showChosen(bool shown)
{
    if (!shown) {
        if (m_dock)
            m_dock->hide();
        return;
    }
    build();
    // build may have left the dock hidden, as it was last time, so it is shown explicitly.
    m_dock->show();
    m_dock->raise();
    m_pane->focusEditor();
}

void TranslationEditor::switchKeyboard()
{
    if (!m_dock || m_dock->isHidden()) {
        // The check item was not the one triggered, so its mark is set and showChosen called by
        // hand.
        TranslationEditor1->setChecked(true);
        showChosen(true);
        return;
    }
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == m_pane || m_pane->isAncestorOf(focus)))
        m_table->setFocus(Qt::OtherFocusReason);
    else
        m_pane->focusEditor();
}

} // namespace quillet::ui
