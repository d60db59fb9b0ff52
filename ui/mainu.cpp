#include "ui/mainu.h"

#include "files/settingsfolders.h"
#include "encoding/gxt2rus.h"
#include "files/platformerror.h"
#include "shell/fileassociation.h"
#include "ui/aboutu.h"
#include "ui/alfabet.h"
#include "ui/application.h"
#include "ui/backgroundflush.h"
#include "ui/contentmodel.h"
#include "ui/contenttable.h"
#include "ui/designfont.h"
#include "ui/editcommands.h"
#include "ui/framedplacement.h"
#include "ui/hintmanager.h"
#include "ui/menukeys.h"
#include "ui/previewdock.h"
#include "ui/recentmenu.h"
#include "ui/recoverycommands.h"
#include "ui/reviewcommands.h"
#include "ui/sourcecolumn.h"
#include "ui/sourceupdatecommand.h"
#include "ui/memorycommands.h"
#include "ui/spellingview.h"
#include "ui/sourcefilters.h"
#include "ui/tokenmarkhints.h"
#include "ui/tokenpicker.h"
#include "ui/toolimages.h"
#include "ui/translationeditor.h"
#include "ui/pathtext.h"
#include "ui/unwritablestatus.h"
#include "ui/userprompts.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace quillet::ui {

namespace {

constexpr int kOuterWidth = 522;
constexpr int kOuterHeight = 399;

} // namespace

namespace {

std::vector<std::string> fileSystemBytes(const QStringList &arguments)
{
    std::vector<std::string> bytes;
    for (const QString &argument : arguments)
        bytes.push_back(PathBytes(argument));
    return bytes;
}

} // namespace

// What the document's commands ask of the window: the prompts, the recent
// list and the caption, with its mark of unsaved work.
class TMainF::CommandSide : public document::CommandPrompts,
                            public document::RecentFileList,
                            public document::DocumentView,
                            public document::DocumentObserver
{
public:
    explicit CommandSide(TMainF &window) : m_window(window) {}

    bool askYesNo(const std::string &text) override
    {
        // A question may name a file: its bytes show as the caption shows them.
        return m_window.m_prompts.askYesNo(&m_window, PathText(text));
    }
    Answer askYesNoCancel(const std::string &text) override
    {
        switch (m_window.m_prompts.askYesNoCancel(&m_window, QString::fromStdString(text))) {
        case UserPrompts::Answer::Yes:
            return Answer::Yes;
        case UserPrompts::Answer::No:
            return Answer::No;
        case UserPrompts::Answer::Cancel:
            break;
        }
        return Answer::Cancel;
    }
    std::optional<std::string> openFileName() override
    {
        return chosenPath(m_window.m_prompts.openFileName(&m_window));
    }
    std::optional<std::string> saveFileName(const std::string &again) override
    {
        return chosenPath(m_window.m_prompts.saveFileName(&m_window, again));
    }
    void platformError(const std::string &message) override
    {
        m_window.m_prompts.platformError(&m_window, QString::fromUtf8(message));
    }
    void notice(const std::string &text) override { m_window.m_prompts.message(&m_window, QString::fromUtf8(text)); }

    void store(const std::string &path, bool putFirst) override { m_window.StoreRecentList(path, putFirst); }

    void showFileName(const std::string &fileName) override
    {
        m_window.showCaption(PathText(fileName));
    }
    void modifiedChanged(int modified) override { m_window.setWindowModified(modified == 1); }

private:
    static std::optional<std::string> chosenPath(std::string chosen)
    {
        if (chosen.empty())
            return std::nullopt;
        return chosen;
    }

    TMainF &m_window;
};

TMainF::TMainF(const QStringList &arguments, QWidget *parent)
    : TMainF(fileSystemBytes(arguments), UserPrompts::desktop(), parent)
{
}

TMainF::TMainF(std::vector<std::string> arguments, QWidget *parent)
    : TMainF(std::move(arguments), UserPrompts::desktop(), parent)
{
}

TMainF::TMainF(const QStringList &arguments, UserPrompts &prompts, QWidget *parent)
    : TMainF(fileSystemBytes(arguments), prompts, parent)
{
}

TMainF::TMainF(std::vector<std::string> arguments, UserPrompts &prompts, QWidget *parent)
    : QMainWindow(parent)
    , m_prompts(prompts)
    , m_reporter(prompts, this)
    , m_arguments(std::move(arguments))
{
    setObjectName(QStringLiteral("MainF"));
    setFont(DesignFont(11, false)); // the table, toolbar and token list inherit it
    m_previousReporter = GXT2Rus::SetReporter(&m_reporter);

    m_side = std::make_unique<CommandSide>(*this);
    m_commands = std::make_unique<document::DocumentCommands>(*m_side, *m_side, *m_side);
    m_model = new ContentModel(m_commands->edits(), this);
    Content = new ContentTable(this);
    Content->setObjectName(QStringLiteral("Content"));
    Content->setContentModel(m_model);
    setCentralWidget(Content);
    // Reported once the keystroke or cell change that was refused has been
    // handled: the box's own event loop closes and deletes the cell editor.
    connect(Content, &ContentTable::editRefused, this, &TMainF::reportRefusal, Qt::QueuedConnection);
    connect(m_model, &ContentModel::contentsChanged, this, &TMainF::ContentStringsChange);

    buildActions();
    buildMenu();
    buildToolBar();
    m_editCommands = new EditCommands(this, document(), m_model, Content, Edit1, m_prompts);
    document().observers().add(*m_side);

    sHintManager1 = new HintManager(this);
    sHintManager1->setObjectName(QStringLiteral("sHintManager1"));
    m_tokenPicker = new TokenPicker(this, sHintManager1);
    m_tokenPicker->attachTable(Content, sToolBar1);
    new quillet::ui::TokenMarkHints(Content, sHintManager1, this);
    View1->addAction((new quillet::ui::PreviewDock(Content, this))->toggleViewAction());
    buildLookAlikeView();

    sStatusBar1 = new QStatusBar(this);
    sStatusBar1->setObjectName(QStringLiteral("sStatusBar1"));
    sStatusBar1->setFixedHeight(19);
    // The counts and notes of the bar are cut at the window's edge: however
    // long they get, they never make the window wider.
    sStatusBar1->setMinimumWidth(1);
    setStatusBar(sStatusBar1);
    QAction *exitGroup = file1->actions().at(file1->actions().indexOf(Exit1) - 1); // separator N1
    m_sourceColumn = new quillet::ui::SourceColumn(this, m_commands->document(), m_model, Content, file1, exitGroup, Edit1,
                                                   sStatusBar1, m_prompts);
    new quillet::ui::SourceFilters(m_editCommands->findBar(), m_sourceColumn, m_model);
    m_reviewCommands = new quillet::ui::ReviewCommands(this, m_commands->document(), m_model, Content, m_sourceColumn,
                                                       Edit1, m_prompts);
    m_sourceUpdate = new quillet::ui::SourceUpdateCommand(this, m_commands->document(), m_model, m_sourceColumn,
                                                          file1, m_prompts);
    m_unwritable = new UnwritableStatus(sStatusBar1, m_model, m_commands->edits());
    m_translationEditor = new TranslationEditor(this, Content, m_sourceColumn, m_tokenPicker,
                                                m_editCommands->findBar(), View1);
    m_recovery = new RecoveryCommands(this, *m_commands, file1, exitGroup, sStatusBar1, m_prompts);
    connect(m_recovery, &RecoveryCommands::recovered, this, [this] {
        if (document().CurrentFileName().empty())
            showCaption(ProgramTitle()); // a document without a name: the program's
    });
    // The memory's File items go before the source text's group.
    QAction *sourceGroup = file1->actions().at(file1->actions().indexOf(m_sourceColumn->OpenSourceText1) - 1);
    m_memoryCommands = new MemoryCommands(this, m_commands->document(), m_sourceColumn, m_model, Content, file1,
                                          sourceGroup, Edit1, View1, sStatusBar1, m_prompts);
    m_spelling = new SpellingView(this, m_commands->document(), m_model, Content, View1, Edit1, sStatusBar1, m_prompts);

    m_placement = new FramedPlacement(this, [this] { placeAsDesigned(); });
    move(294, 119);
    resize(kOuterWidth, kOuterHeight);
}

TMainF::~TMainF()
{
    // The table and its model refer to the document, a member that dies
    // before the base class closes the window: let them go first.
    hide();
    delete m_recovery; // its journal follows the document
    document().observers().remove(*m_side);
    m_sourceColumn->leaveDocument();
    delete sHintManager1;
    delete m_editCommands;
    delete Content;
    delete m_model;
    if (GXT2Rus::SetReporter(m_previousReporter) != &m_reporter)
        GXT2Rus::SetReporter(nullptr); // someone replaced ours meanwhile; leave theirs out too
}

void TMainF::setDialogs(TFonts *fonts, TAboutF *about)
{
    m_fonts = fonts;
    m_about = about;
}

void TMainF::setAssociation(const shell::FileAssociation &association)
{
    m_association = association;
}

void TMainF::setIoLimits(files::IoLimits *limits)
{
    document().setIoLimits(limits);
    m_recent->setIoLimits(limits);
}

QAction *TMainF::toolButton(const char *name, const char *hint, int image)
{
    auto *action = new QAction(ToolImage(image), QString::fromLatin1(hint), this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(QString::fromLatin1(hint));
    return action;
}

void TMainF::buildActions()
{
    auto item = [this](const char *name, const char *caption, int image, QKeySequence key) {
        auto *action = new QAction(QString::fromLatin1(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        if (image >= 0)
            action->setIcon(ToolImage(image));
        if (!key.isEmpty())
            action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        return action;
    };
    Open1 = item("Open1", "New", 0, QKeySequence(Qt::CTRL | Qt::Key_N));
    Open2 = item("Open2", "Open", 1, QKeySequence(Qt::CTRL | Qt::Key_O));
    Seve1 = item("Seve1", "Save", 2, QKeySequence(Qt::CTRL | Qt::Key_S));
    Seveas1 = item("Seveas1", "Save as ...", -1, QKeySequence());
    Exit1 = item("Exit1", "Exit", 6, QKeySequence(Qt::CTRL | Qt::Key_Q));
    ChengeFont1 = item("ChengeFont1", "Change Font.dat", 7, QKeySequence());
    addName1 = item("addName1", "add Name", 3, QKeySequence(Qt::CTRL | Qt::Key_Insert));
    DelName1 = item("DelName1", "Del Name", 4, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    asf1 = item("asf1", " files association", -1, QKeySequence());
    asf1->setCheckable(true);
    asf1->setToolTip(QStringLiteral("FXT files association"));
    About1 = item("About1", "&About", -1, QKeySequence());

    ToolButton1 = toolButton("ToolButton1", "New", 0);
    ToolButton3 = toolButton("ToolButton3", "Open File", 1);
    ToolButton6 = toolButton("ToolButton6", "Save File", 2);
    ToolButton8 = toolButton("ToolButton8", "add string", 3);
    ToolButton10 = toolButton("ToolButton10", "Delete current string", 4);
    ToolButton12 = toolButton("ToolButton12", "About", 5);

    // A menu item and its toolbar twin share one handler.
    for (QAction *a : {Open1, ToolButton1})
        connect(a, &QAction::triggered, this, &TMainF::ToolButton1Click);
    for (QAction *a : {Open2, ToolButton3})
        connect(a, &QAction::triggered, this, &TMainF::ToolButton3Click);
    for (QAction *a : {Seve1, ToolButton6})
        connect(a, &QAction::triggered, this, &TMainF::ToolButton6Click);
    for (QAction *a : {addName1, ToolButton8})
        connect(a, &QAction::triggered, this, &TMainF::ToolButton8Click);
    for (QAction *a : {DelName1, ToolButton10})
        connect(a, &QAction::triggered, this, &TMainF::ToolButton10Click);
    for (QAction *a : {About1, ToolButton12})
        connect(a, &QAction::triggered, this, &TMainF::ToolButton12Click);
    connect(Seveas1, &QAction::triggered, this, &TMainF::Seveas1Click);
    connect(Exit1, &QAction::triggered, this, &TMainF::Exit1Click);
    connect(ChengeFont1, &QAction::triggered, this, &TMainF::ChengeFont1Click);
    connect(asf1, &QAction::triggered, this, &TMainF::asf1Click);
}

void TMainF::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Alt+F, Alt+E, Alt+V and Alt+A open the menus; the "&" marks the
    // letter and is not shown.
    file1 = bar->addMenu(QStringLiteral("&File"));
    file1->setObjectName(QStringLiteral("file1"));
    file1->addAction(Open1);
    file1->addAction(Open2);
    OpenRecent1 = file1->addMenu(QStringLiteral("Open Recent"));
    OpenRecent1->setObjectName(QStringLiteral("OpenRecent1"));
    m_recent = new RecentMenu(OpenRecent1, RecentFiles, this, m_prompts);
    connect(m_recent, &RecentMenu::itemClicked, this, &TMainF::OpenRecentItem);
    file1->addSeparator()->setObjectName(QStringLiteral("N4"));
    file1->addAction(Seve1);
    file1->addAction(Seveas1);
    file1->addSeparator()->setObjectName(QStringLiteral("N1"));
    file1->addAction(Exit1);

    Edit1 = bar->addMenu(QStringLiteral("&Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTipsVisible(true);
    Edit1->addAction(ChengeFont1);
    Edit1->addSeparator()->setObjectName(QStringLiteral("N2"));
    Edit1->addAction(addName1);
    Edit1->addAction(DelName1);
    Edit1->addSeparator()->setObjectName(QStringLiteral("N3"));
    Edit1->addAction(asf1);

    View1 = bar->addMenu(QStringLiteral("&View"));
    View1->setObjectName(QStringLiteral("View1"));

    bar->addAction(About1);
    new MenuKeys(this);
}

// View > "Cyrillic Look-alikes": a group of its own; it changes what the
// table shows and edits, never a byte that is saved.
void TMainF::buildLookAlikeView()
{
    View1->addSeparator()->setObjectName(QStringLiteral("N7"));
    CyrillicLookAlikes1 = View1->addAction(QStringLiteral("Cyrillic Look-alikes"));
    CyrillicLookAlikes1->setObjectName(QStringLiteral("CyrillicLookAlikes1"));
    CyrillicLookAlikes1->setCheckable(true);
    connect(CyrillicLookAlikes1, &QAction::toggled, m_model, &ContentModel::setCyrillicLookAlikes);
}

void TMainF::buildToolBar()
{
    sToolBar1 = new QToolBar(this);
    sToolBar1->setObjectName(QStringLiteral("sToolBar1"));
    sToolBar1->setMovable(false);
    sToolBar1->setFloatable(false);
    sToolBar1->setFixedHeight(29);
    sToolBar1->setIconSize(QSize(16, 16));
    sToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The toolbar takes the keyboard focus after the token list closes.
    sToolBar1->setFocusPolicy(Qt::StrongFocus);
    addToolBar(Qt::TopToolBarArea, sToolBar1);

    auto addButton = [this](QAction *action) {
        sToolBar1->addAction(action);
        QWidget *button = sToolBar1->widgetForAction(action);
        button->setObjectName(action->objectName());
        button->setFixedWidth(23);
        button->setCursor(Qt::PointingHandCursor);
    };
    auto addSeparator = [this](const char *name) {
        QAction *separator = sToolBar1->addSeparator();
        separator->setObjectName(QString::fromLatin1(name));
    };
    addButton(ToolButton1);
    addButton(ToolButton3);
    addButton(ToolButton6);
    addSeparator("ToolButton11");
    addButton(ToolButton8);
    addSeparator("ToolButton2");
    addButton(ToolButton10);
    addSeparator("ToolButton7");
    addButton(ToolButton12);
}

void TMainF::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_sized)
        return;
    m_sized = true;
    m_placement->placeNow();
}

void TMainF::placeAsDesigned()
{
    // The designed size and position are the outer ones, frame included.
    resize(QSize(kOuterWidth, kOuterHeight) - FramedPlacement::frameSize(this));
    move(294, 119);
}

bool TMainF::event(QEvent *event)
{
    bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate && !m_started)
        FormActivate();
    return handled;
}

void TMainF::FormActivate()
{
    if (m_started)
        return;
    m_started = true;
    // 1-2. No token is under the mouse yet; the token list's hints replace
    //      the hint manager's own hook.
    m_tokenPicker->startHints();
    // 3. The association's check mark, whichever program ".fxt" names.
    asf1->setChecked(m_association.IsAssociated());
    // 4. The font map; without it the program cannot convert and ends.
    const std::string mapFolder = files::FontMapFolder(files::ProgramSettingsLayout());
    if (!GXT2Rus::LoadFontMap(mapFolder, document().ioLimits()))
        close();
    else if (const std::string lost = GXT2Rus::CodesLostText(files::FolderWithSeparator(mapFolder) + "FONTS.dtf");
             !lost.empty())
        m_prompts.message(this, QString::fromStdString(lost)); // a map that loses codes on every save
    // 5. Nothing unsaved yet; the program's name as the caption.
    document().setModified(0);
    showCaption(ProgramTitle());
    // 6. The recent-files list, when "QUILLET.ini" exists; otherwise "Open
    //    Recent" stays disabled until the first file is listed.
    m_recent->startUp();
    // 7. The file named on the command line, taken unchanged.
    if (m_arguments.size() > 1)
        m_commands->OpenAtStartUp(m_arguments.at(1));
    // Then, with the window shown, the sessions that did not close properly.
    QTimer::singleShot(0, m_recovery, &RecoveryCommands::offerAtStartUp);
}

void TMainF::ToolButton1Click()
{
    m_commands->New();
}

void TMainF::ToolButton3Click()
{
    m_commands->Open();
}

void TMainF::ToolButton6Click()
{
    m_commands->Save();
}

void TMainF::Seveas1Click()
{
    m_commands->SaveAs();
}

void TMainF::ToolButton8Click()
{
    m_commands->AddRow(Content->currentRow());
}

void TMainF::ToolButton10Click()
{
    m_commands->DeleteRow(Content->currentRow());
}

void TMainF::Exit1Click()
{
    close();
}

void TMainF::ChengeFont1Click()
{
    if (!m_fonts)
        return;
    m_fonts->exec();
    // A saved map writes other characters: their marks and count change.
    m_unwritable->update();
    m_spelling->restart();
    Content->viewport()->update();
}

void TMainF::ToolButton12Click()
{
    if (m_about)
        m_about->exec();
}

void TMainF::asf1Click()
{
    // The item has already flipped its own mark; what it showed before the
    // click decides between removing and registering.
    if (!asf1->isChecked()) {
        m_association.Remove();
        return;
    }
    asf1->setChecked(false);
    guarded([&] {
        m_association.Register();
        asf1->setChecked(true);
    });
}

void TMainF::StoreRecentList(const std::string &path, bool putFirst)
{
    m_recent->store(path, putFirst);
}

void TMainF::OpenRecentItem(QAction *item)
{
    std::optional<std::string> path;
    if (guarded([&] { path = m_recent->existingFileOf(item); }) && path)
        m_commands->OpenRecentFile(*path);
}

void TMainF::ContentStringsChange()
{
    setWindowModified(document().Modified() == 1);
}

void TMainF::closeEvent(QCloseEvent *event)
{
    // A save still flushing finishes first: then the close question sees
    // whether it succeeded.
    if (FlushRunning()) {
        event->ignore();
        AfterFlush([window = QPointer<TMainF>(this)] {
            if (window)
                window->close();
        });
        return;
    }
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

bool TMainF::FormClose()
{
    if (!m_commands->Close())
        return false; // nothing is lost: the document stays open as it was
    RecentFiles.clear();
    return true;
}

bool TMainF::guarded(const std::function<void()> &command)
{
    return files::ReportingErrors(command, [this](const std::string &message) {
        m_prompts.platformError(this, QString::fromUtf8(message));
    });
}

void TMainF::showCaption(const QString &caption)
{
    // The desktop's mark of unsaved work stands in for "[*]" while Modified
    // is 1; a "[*]" of the caption itself is doubled to be shown as it is.
    QString escaped = caption;
    escaped.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(escaped + QStringLiteral("[*]"));
}

void TMainF::reportRefusal(const QString &message)
{
    m_prompts.platformError(this, message);
    Content->resumeAfterRefusal();
}

} // namespace quillet::ui
